/*
 * Parses JSON text into an ordered tree with a hand-written recursive descent. Read creates a
 * Reader over the text, and Document consumes one value that must fill it, with Value choosing the
 * method for each kind and Array and Object calling back into Value. All of them advance one
 * shared cursor, _at. A syntax error throws Broken, which Read turns into a failed result, while
 * damage that can be repaired only adds a warning and reading goes on.
 */
#include "platform/JsonReader.h"

#include <fmt/format.h>

#include <locale.h>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orbitune {
namespace {

using Tree = JsonReader::Tree;

// Thrown inside the reader only; Read() turns it into the result's error.
struct Broken {
    // Reaches the caller after the prefix "Malformed JSON: ".
    std::string what;
};

// strtod in the "C" locale: a decimal point whatever the process's locale says.
locale_t CLocale() {
    // Created once on first use and kept for the life of the process; initialising a
    // function-local static is thread-safe.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

// Serves one read. It holds pointers into the caller's text, which need not end in a null
// character, so each access to *_at has to be preceded by a comparison with _end.
class Reader {
  public:
    Reader(std::string_view text, const std::atomic<bool>* stop)
        : _begin(text.data()),
          _at(text.data()),
          _end(text.data() + text.size()),
          _stop(stop),
          _checkedAt(text.data()) {}

    Tree Document() {
        // A byte order mark is no part of the text.
        if (_end - _at >= 3 && std::string_view(_at, 3) == "\xEF\xBB\xBF") {
            _at += 3;
        }
        SkipSpace();
        if (_at == _end) {
            Fail("the text is empty");
        }
        // The root is level 1, and every array or object adds one for what it contains.
        Tree root = Value(1);
        SkipSpace();
        if (_at != _end) {
            Fail("unexpected text after the value");
        }
        return root;
    }

    // Call after Document, and once, as it moves the list out. Beyond the limit only the count
    // grew, so with three warnings too many the last entry says "3 more values were read as
    // defaults".
    std::vector<std::string> TakeWarnings() {
        if (_warningCount > JsonReader::kMaxWarnings) {
            _warnings.push_back(fmt::format("{} more values were read as defaults",
                                            _warningCount - JsonReader::kMaxWarnings));
        }
        return std::move(_warnings);
    }

  private:
    [[noreturn]] void Fail(std::string_view why) const {
        throw Broken{fmt::format("{} at {}", why, Where(_at))};
    }

    // Scans from the start of the text instead of keeping a line count during parsing, so position
    // costs time only when a message is built. Both numbers start at 1, and the column counts
    // bytes, not characters.
    std::string Where(const char* at) const {
        int line = 1;
        const char* lineStart = _begin;
        for (const char* c = _begin; c < at; ++c) {
            if (*c == '\n') {
                ++line;
                lineStart = c + 1;
            }
        }
        return fmt::format("line {}, column {}", line, at - lineStart + 1);
    }

    void Warn(const char* at, std::string_view what) {
        // Where is called only for warnings that are kept. Without this limit, a text with damage
        // in every value would be scanned from the start each time, taking quadratic time.
        if (++_warningCount <= JsonReader::kMaxWarnings) {
            _warnings.push_back(fmt::format("{} at {}", what, Where(at)));
        }
    }

    // Looks at the flag only after more than 65536 bytes since the last look, which keeps the
    // atomic load out of the cost of small values. It runs at the start of a value, so a single
    // long string is read to its end before a stop takes effect.
    void CheckStop() {
        if (_stop && _at - _checkedAt > 65536) {
            _checkedAt = _at;
            // Relaxed order is enough, as the flag carries no other data with it.
            if (_stop->load(std::memory_order_relaxed)) {
                throw Broken{"reading was stopped"};
            }
        }
    }

    // Just the four blanks JSON allows; isspace would also let vertical tabs and form feeds
    // through.
    void SkipSpace() {
        while (_at != _end && (*_at == ' ' || *_at == '\n' || *_at == '\r' || *_at == '\t')) {
            ++_at;
        }
    }

    bool Take(char c) {
        if (_at != _end && *_at == c) {
            ++_at;
            return true;
        }
        return false;
    }

    Tree Value(int depth) {
        // Recursion uses the stack, so this check has to come before any descent. Scalars count as
        // a level too: in [[1]] the number is at depth 3.
        if (depth > JsonReader::kMaxDepth) {
            throw Broken{fmt::format("nested deeper than {} levels", JsonReader::kMaxDepth)};
        }
        CheckStop();
        if (_at == _end) {
            Fail("the text ends where a value should be");
        }
        switch (*_at) {
            case '{':
                return Object(depth);
            case '[':
                return Array(depth);
            case '"':
                return Tree(String());
            case 't':
                Literal("true");
                return Tree(true);
            case 'f':
                Literal("false");
                return Tree(false);
            case 'n':
                Literal("null");
                return Tree(nullptr);
            default:
                // A leading '+' or '.' is not a number in JSON and falls through to the error.
                if (*_at == '-' || (*_at >= '0' && *_at <= '9')) {
                    return Number();
                }
                Fail("expected a value");
        }
    }

    // Compares only the word's own length. In "trueish" the word matches, and the caller then
    // fails on the "i" because it expects a separator or the end.
    void Literal(std::string_view word) {
        if (static_cast<size_t>(_end - _at) < word.size() ||
            std::string_view(_at, word.size()) != word) {
            Fail("expected a value");
        }
        _at += word.size();
    }

    Tree Array(int depth) {
        ++_at;  // [
        Tree array = Tree::array();
        // Elements go straight into the tree's own vector through this reference, so nothing is
        // copied when the array is complete.
        auto& elements = array.get_ref<Tree::array_t&>();
        SkipSpace();
        if (Take(']')) {
            return array;
        }
        for (;;) {
            SkipSpace();
            // After a comma a value is required, so the trailing comma in [1,] fails inside Value.
            elements.push_back(Value(depth + 1));
            SkipSpace();
            if (Take(']')) {
                return array;
            }
            if (!Take(',')) {
                Fail("expected ',' or ']'");
            }
        }
    }

    Tree Object(int depth) {
        ++_at;  // {
        // Gathered first, then moved into the tree's member list once: inserting one by one
        // through the ordered map looks every earlier name up, which is quadratic.
        std::vector<std::pair<std::string, Tree>> members;
        SkipSpace();
        if (!Take('}')) {
            for (;;) {
                SkipSpace();
                // String assumes that _at is on a quote. The check also refuses a trailing comma,
                // since '}' is no member name.
                if (_at == _end || *_at != '"') {
                    Fail("expected a member name");
                }
                std::string name = String();
                SkipSpace();
                if (!Take(':')) {
                    Fail("expected ':'");
                }
                SkipSpace();
                members.emplace_back(std::move(name), Value(depth + 1));
                SkipSpace();
                if (Take('}')) {
                    break;
                }
                if (!Take(',')) {
                    Fail("expected ',' or '}'");
                }
            }
        }
        return Build(std::move(members));
    }

    // Keeps one member per name, with the last value at the place of the first:
    // {"a":1,"b":2,"a":3} becomes a = 3, b = 2.
    static Tree Build(std::vector<std::pair<std::string, Tree>> members) {
        std::vector<bool> repeated(members.size(), false);
        size_t kept = members.size();
        if (members.size() > 1) {
            // The keys are views of the names inside members. They stay valid because the vector
            // doesn't grow here and the names are moved out only after this map is gone.
            std::unordered_map<std::string_view, size_t> first;
            first.reserve(members.size());
            for (size_t i = 0; i < members.size(); ++i) {
                auto [place, fresh] = first.emplace(members[i].first, i);
                if (!fresh) {
                    // Index i is later than the stored one, so each repeat overwrites the value
                    // before it and the last one wins.
                    members[place->second].second = std::move(members[i].second);
                    repeated[i] = true;
                    --kept;
                }
            }
        }
        Tree object = Tree::object();
        auto& list = object.get_ref<Tree::object_t&>();
        list.reserve(kept);
        for (size_t i = 0; i < members.size(); ++i) {
            if (!repeated[i]) {
                // The list's own emplace_back: no look-up, the names are unique by now.
                list.emplace_back(std::move(members[i].first), std::move(members[i].second));
            }
        }
        return object;
    }

    // Returns 16 for anything that is no hex digit, which callers tell apart by testing for more
    // than 15.
    static unsigned HexDigit(char c) {
        if (c >= '0' && c <= '9') {
            return static_cast<unsigned>(c - '0');
        }
        if (c >= 'a' && c <= 'f') {
            return static_cast<unsigned>(c - 'a' + 10);
        }
        if (c >= 'A' && c <= 'F') {
            return static_cast<unsigned>(c - 'A' + 10);
        }
        return 16;
    }

    // The four hex digits after "\u"; _at is on the 'u'.
    unsigned Hex4() {
        // Five characters are needed, the 'u' and four digits, so the loop below can index up to
        // _at[4].
        if (_end - _at < 5) {
            Fail("expected four hex digits after \\u");
        }
        unsigned value = 0;
        for (int i = 1; i <= 4; ++i) {
            const unsigned digit = HexDigit(_at[i]);
            if (digit > 15) {
                Fail("expected four hex digits after \\u");
            }
            value = value * 16 + digit;
        }
        // Moves past the 'u' as well, to the first character after the escape.
        _at += 5;
        return value;
    }

    // Spreads the code over one to four bytes, six bits in each byte after the first. U+00E9 takes
    // the second branch: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9. Surrogates have no valid
    // encoding, so Escape replaces them before calling.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    static constexpr unsigned kReplacement = 0xFFFD;

    // Expects _at on the backslash and leaves it after the whole escape. Sets damaged when a
    // surrogate without its partner was replaced, and never clears it, so one flag serves a whole
    // string.
    void Escape(std::string& out, bool& damaged) {
        ++_at;  // backslash
        if (_at == _end) {
            Fail("the text ends inside a string");
        }
        const char c = *_at;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = Hex4();
                if (code >= 0xD800 && code <= 0xDBFF) {
                    // A high surrogate counts only with its low half right after it.
                    if (_end - _at >= 2 && _at[0] == '\\' && _at[1] == 'u') {
                        const char* low = _at;
                        ++_at;
                        const unsigned second = Hex4();
                        if (second >= 0xDC00 && second <= 0xDFFF) {
                            // Each half carries ten bits: D83D followed by DE00 gives 0x10000 +
                            // (0x3D << 10) + 0x200 = 0x1F600.
                            AppendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (second - 0xDC00));
                            return;
                        }
                        _at = low;  // read again on its own
                    }
                    code = kReplacement;
                    damaged = true;
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    code = kReplacement;
                    damaged = true;
                }
                AppendUtf8(out, code);
                // Returns instead of breaking, because Hex4 has already moved past the escape and
                // the step below would swallow one more character.
                return;
            }
            default:
                Fail("unknown escape in a string");
        }
        ++_at;
    }

    // Length of the well-formed UTF-8 sequence at _at (0 when it is not one).
    size_t Utf8Length() const {
        const auto* p = reinterpret_cast<const unsigned char*>(_at);
        const size_t left = static_cast<size_t>(_end - _at);
        // Checks the length before reading, so a sequence cut off by the end of the text is
        // refused without reading past it.
        auto continuation = [&](size_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
        // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
        if (p[0] >= 0xC2 && p[0] <= 0xDF) {
            return continuation(1) ? 2 : 0;
        }
        if (p[0] >= 0xE0 && p[0] <= 0xEF) {
            if (!continuation(1) || !continuation(2)) {
                return 0;
            }
            // No overlong forms, no surrogates.
            if ((p[0] == 0xE0 && p[1] < 0xA0) || (p[0] == 0xED && p[1] > 0x9F)) {
                return 0;
            }
            return 3;
        }
        if (p[0] >= 0xF0 && p[0] <= 0xF4) {
            if (!continuation(1) || !continuation(2) || !continuation(3)) {
                return 0;
            }
            // F0 followed by less than 0x90 would be overlong, and F4 followed by more than 0x8F
            // would lie beyond U+10FFFF, the last code point.
            if ((p[0] == 0xF0 && p[1] < 0x90) || (p[0] == 0xF4 && p[1] > 0x8F)) {
                return 0;
            }
            return 4;
        }
        return 0;
    }

    // Returns the decoded text as valid UTF-8, whatever bytes came in. Member names pass through
    // here as well as values, so a damaged name is repaired and reported in the same way.
    std::string String() {
        const char* start = _at;
        ++_at;  // opening quote
        std::string out;
        bool damaged = false;
        for (;;) {
            // Plain characters go over in one piece.
            const char* run = _at;
            while (_at != _end && *_at != '"' && *_at != '\\' &&
                   static_cast<unsigned char>(*_at) >= 0x20 &&
                   static_cast<unsigned char>(*_at) < 0x80) {
                ++_at;
            }
            out.append(run, static_cast<size_t>(_at - run));
            if (_at == _end) {
                Fail("the text ends inside a string");
            }
            const auto c = static_cast<unsigned char>(*_at);
            if (c == '"') {
                ++_at;
                break;
            }
            if (c == '\\') {
                Escape(out, damaged);
            } else if (c < 0x20) {
                Fail("a control character in a string must be escaped");
            } else if (const size_t length = Utf8Length()) {
                out.append(_at, length);
                _at += length;
            } else {
                AppendUtf8(out, kReplacement);
                damaged = true;
                // Skips just one byte, so a valid character right after a bad byte is still read.
                ++_at;
            }
        }
        if (damaged) {
            // Given once per string, at its opening quote, however many characters were replaced.
            Warn(start, "a string that is not well-formed text had characters replaced");
        }
        return out;
    }

    static bool IsDigit(const char* at, const char* end) {
        return at != end && *at >= '0' && *at <= '9';
    }

    // Walks the JSON grammar first and converts afterwards, because the C functions accept more
    // than JSON does, such as hex or "inf". Whole numbers stay integers, signed with a minus and
    // unsigned without; those with a fraction or an exponent become doubles.
    Tree Number() {
        const char* start = _at;
        bool integral = true;
        Take('-');
        // In 01 the zero is taken as the whole number, and the caller then fails on the 1.
        if (Take('0')) {
            // a leading zero stands alone
        } else if (IsDigit(_at, _end)) {
            while (IsDigit(_at, _end)) {
                ++_at;
            }
        } else {
            Fail("expected a digit");
        }
        if (Take('.')) {
            integral = false;
            if (!IsDigit(_at, _end)) {
                Fail("expected a digit after the decimal point");
            }
            while (IsDigit(_at, _end)) {
                ++_at;
            }
        }
        if (_at != _end && (*_at == 'e' || *_at == 'E')) {
            integral = false;
            ++_at;
            if (!Take('+')) {
                Take('-');
            }
            if (!IsDigit(_at, _end)) {
                Fail("expected a digit in the exponent");
            }
            while (IsDigit(_at, _end)) {
                ++_at;
            }
        }
        // The strto* functions need a null-terminated string, which the text doesn't promise to
        // be.
        const std::string token(start, _at);
        if (integral) {
            // These functions set errno on overflow but don't reset it on success, so an old error
            // would otherwise make a good number look too large.
            errno = 0;
            char* stopped = nullptr;
            if (token.front() == '-') {
                const long long value = std::strtoll(token.c_str(), &stopped, 10);
                if (errno == 0) {
                    return Tree(static_cast<std::int64_t>(value));
                }
            } else {
                const unsigned long long value = std::strtoull(token.c_str(), &stopped, 10);
                if (errno == 0) {
                    return Tree(static_cast<std::uint64_t>(value));
                }
            }
            // Too many digits for an integer: held as a double, as nlohmann does.
        }
        const double value = strtod_l(token.c_str(), nullptr, CLocale());
        // Only overflow ends here. A number too small for a double, such as 1e-400, comes back as
        // 0 and is kept without a warning.
        if (!std::isfinite(value)) {
            Warn(start,
                 fmt::format("the number {} is beyond the range of a double and reads as null",
                             token.size() > 40 ? token.substr(0, 40) + "..." : token));
            return Tree(nullptr);
        }
        return Tree(value);
    }

    const char* _begin;
    const char* _at;
    const char* _end;
    const std::atomic<bool>* _stop;
    // Where the stop flag was last looked at.
    const char* _checkedAt;
    std::vector<std::string> _warnings;
    // Counts the warnings that were dropped too, so it can exceed the size of _warnings.
    int _warningCount = 0;
};

}  // namespace

JsonResult<Tree> JsonReader::Read(std::string_view text, const std::atomic<bool>* stop) {
    Reader reader(text, stop);
    try {
        Tree tree = reader.Document();
        JsonResult<Tree> result = JsonResult<Tree>::Ok(std::move(tree));
        // Taken after Document has returned, as warnings are collected while it runs.
        result.warnings = reader.TakeWarnings();
        return result;
    } catch (const Broken& broken) {
        return JsonResult<Tree>::Fail("Malformed JSON: " + broken.what);
    } catch (const std::bad_alloc&) {
        return JsonResult<Tree>::Fail("Malformed JSON: too large to hold in memory");
    }
}

}  // namespace orbitune
