/*
 * Packs a recorded run into a compact byte string and reads it back, and tells whether a replay
 * fits this game and level. The bytes are a mark, a format version, a JSON header with its length,
 * the frames and a checksum over all before it. Writer and Reader handle the numbers; the write
 * and read functions for header and frames are pairs that must keep the same names and the same
 * field order. Decode checks size, mark and checksum before it parses anything, and EncodeText and
 * DecodeText wrap the same bytes in base64.
 */
#include "data/Replay.h"

#include "data/NewLevelData.h"
#include "platform/Input.h"
#include "platform/JsonText.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstring>

#ifndef ORBITUNE_GAME_VERSION
// What GameVersion returns in a build that does not define the version.
#define ORBITUNE_GAME_VERSION "unknown"
#endif

namespace orbitune {
namespace {

// What follows a frame's flags byte.
constexpr std::uint8_t kDown = 0x01;
constexpr std::uint8_t kPosition = 0x02;  // x, y as 32-bit floats
constexpr std::uint8_t kSeconds = 0x04;   // the frame length as a 64-bit float
constexpr std::uint8_t kTouches = 0x08;   // one byte
constexpr std::uint8_t kKeys = 0x10;      // 16 bits
constexpr std::uint8_t kPad = 0x20;       // 16 bits
constexpr std::uint8_t kStick = 0x40;     // a 32-bit float
constexpr std::uint8_t kSong = 0x80;      // a varint: the song's advance and whether it plays
constexpr std::uint8_t kKnownFlags = 0xFF;
constexpr std::uint8_t kKnownFlagsWithoutSong = 0x7F;
// The song's advance is below a second of a 192 kHz clip in any frame a reader takes.
constexpr std::int64_t kMaxSongAdvance = std::int64_t{1} << 40;

// Packs advance and play state into one number, with the play state in the lowest bit, so that
// small moves either way stay short as a varint. An advance of -3 while playing becomes zigzag 5,
// then 5 * 2 + 1 = 11; ReadFrame undoes both steps.
std::uint64_t SongField(const ReplayFrame& f) {
    // Zigzag: a seek back is a small negative advance.
    const auto zigzag = static_cast<std::uint64_t>((f.songAdvance << 1) ^ (f.songAdvance >> 63));
    return (zigzag << 1) | (f.songPlaying ? 1u : 0u);
}

// 64-bit FNV-1a, used for both the replay checksum and the level hash. A change to it would make
// stored replays fail their checksum and their level comparison. The loop takes unsigned chars,
// because a negative char would be sign-extended and flip the upper bits.
std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    return hash;
}

// Appends values to a string it owns. The byte order is fixed by shifts and not by the machine, so
// a replay reads the same everywhere.
class Writer {
  public:
    void Bytes(std::string_view b) { _out.append(b); }
    void U8(std::uint8_t v) { _out.push_back(static_cast<char>(v)); }
    // Lowest byte first: the value 0x0102 in two bytes is written as 02 01. Bits above the given
    // number of bytes are dropped.
    void Le(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            U8(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC
    // 02, and values below 128 take one byte.
    void Varint(std::uint64_t v) {
        while (v >= 0x80) {
            U8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<std::uint8_t>(v));
    }
    // The bit pattern is written, not a decimal text, so the float that is read back is exactly
    // the one recorded.
    void F32(float v) { Le(std::bit_cast<std::uint32_t>(v), 4); }
    void F64(double v) { Le(std::bit_cast<std::uint64_t>(v), 8); }
    std::string& out() { return _out; }

  private:
    std::string _out;
};

// Walks over bytes it does not own, so they must outlive it. Only Varint checks for the end by
// itself; before Bytes and Le the caller has to make sure that enough bytes are left.
class Reader {
  public:
    explicit Reader(std::string_view in) : _in(in) {}
    // Compares with the remainder instead of adding n to the position, so a huge length read from
    // the data cannot wrap around and seem to fit.
    bool Has(std::size_t n) const { return _in.size() - _at >= n; }
    std::size_t left() const { return _in.size() - _at; }
    std::string_view Bytes(std::size_t n) {
        std::string_view b = _in.substr(_at, n);
        _at += n;
        return b;
    }
    std::uint64_t Le(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            // The char goes through unsigned char first; a byte of 0x80 or more would otherwise
            // fill the higher bits with ones.
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(_in[_at++])) << (8 * i);
        }
        return v;
    }
    // False when the bytes run out, or when the tenth byte still says that more follow, which is
    // longer than a 64-bit value needs.
    bool Varint(std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (!Has(1)) {
                return false;
            }
            const auto byte = static_cast<unsigned char>(_in[_at++]);
            v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) {
                return true;
            }
        }
        return false;
    }

  private:
    std::string_view _in;
    std::size_t _at = 0;
};

// The song is left out because the header already holds it; ReadHeader puts it back into the
// claim.
nlohmann::json ClaimToJson(const RunSummary& c) {
    return {{"outcome", RunOutcomeName(c.outcome)},
            {"score", c.score},
            {"hits", c.hits},
            {"misses", c.misses},
            {"obstacles", c.obstacles},
            {"health", c.health},
            {"diamonds", c.diamonds},
            {"frames", c.frames}};
}

// The key names here are the ones ReadHeader looks up, so a renamed key makes stored replays
// unreadable. A replay without a claim gets no "claim" key at all, and that absence is how the
// reader recognises it.
nlohmann::json HeaderJson(const Replay& r) {
    nlohmann::json h = {{"gameVersion", r.gameVersion},
                        {"level", r.levelName},
                        {"levelHash", r.levelHash},
                        {"song", r.song},
                        {"ball", r.ball},
                        {"diamondsAtStart", r.diamondsAtStart},
                        {"rewardAtStart", r.rewardAtStart},
                        {"songClock", r.songClock},
                        {"colorSeed", r.colorSeed},
                        {"audioOffsetMs", r.audioOffsetMs},
                        {"steeringDegreesPerScreenWidth", r.steeringDegreesPerScreenWidth},
                        {"keyboardSteering", r.keyboardSteering},
                        {"keyboardTurnDegreesPerSecond", r.keyboardTurnDegreesPerSecond},
                        {"playedAt", r.playedAt}};
    if (r.claim) {
        h["claim"] = ClaimToJson(*r.claim);
    }
    return h;
}

// Typed members of the header; each read names what is wrong.
template <class T>
bool Member(const nlohmann::json& object, const char* key, T& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) {
        error = fmt::format("the header has no \"{}\"", key);
        return false;
    }
    // The type is tested before the value is taken, since a JSON conversion from the wrong type
    // throws, and one between number types would change the value silently.
    bool fits = false;
    if constexpr (std::is_same_v<T, std::string>) {
        fits = it->is_string();
    } else if constexpr (std::is_same_v<T, bool>) {
        fits = it->is_boolean();
    } else if constexpr (std::is_floating_point_v<T>) {
        fits = it->is_number() && std::isfinite(it->template get<double>());
    } else {
        // Integers must also lie in the range of T. A number written as 3.0 is a floating-point
        // value in JSON terms and is refused here, while a floating-point member accepts a plain
        // 3.
        fits = it->is_number_integer() &&
               it->template get<long long>() >=
                   static_cast<long long>(std::numeric_limits<T>::min()) &&
               (it->is_number_unsigned()
                    ? it->template get<unsigned long long>() <=
                          static_cast<unsigned long long>(std::numeric_limits<T>::max())
                    : it->template get<long long>() <=
                          static_cast<long long>(std::numeric_limits<T>::max()));
    }
    if (!fits) {
        error = fmt::format("the header's \"{}\" is not a valid value", key);
        return false;
    }
    out = it->template get<T>();
    return true;
}

// Fills the claim member by member and stops at the first bad one, so after a failure the output
// may be partly set. ReadHeader therefore passes a local value and takes it over only on success.
bool ReadClaim(const nlohmann::json& c, RunSummary& out, std::string& error) {
    if (!c.is_object()) {
        error = "the header's \"claim\" is not an object";
        return false;
    }
    std::string outcome;
    if (!Member(c, "outcome", outcome, error)) {
        return false;
    }
    const std::optional<RunOutcome> known = ParseRunOutcome(outcome);
    // Stalled is an outcome the game knows, but a claim may not carry it.
    if (!known || *known == RunOutcome::Stalled) {
        error = "the claim's \"outcome\" is not finished, gameover or stopped";
        return false;
    }
    out.outcome = *known;
    return Member(c, "score", out.score, error) && Member(c, "hits", out.hits, error) &&
           Member(c, "misses", out.misses, error) && Member(c, "obstacles", out.obstacles, error) &&
           Member(c, "health", out.health, error) && Member(c, "diamonds", out.diamonds, error) &&
           Member(c, "frames", out.frames, error);
}

// Reads the members that every accepted version has, then those that depend on the version. From
// version 3 on, the reward step and the song clock are required; in older replays the reward step
// is optional and the song clock is off, whatever the header says.
bool ReadHeader(const nlohmann::json& h, std::uint16_t version, Replay& r, std::string& error) {
    if (!h.is_object()) {
        error = "the header is not a JSON object";
        return false;
    }
    if (!(Member(h, "gameVersion", r.gameVersion, error) &&
          Member(h, "level", r.levelName, error) && Member(h, "levelHash", r.levelHash, error) &&
          Member(h, "song", r.song, error) && Member(h, "ball", r.ball, error) &&
          Member(h, "diamondsAtStart", r.diamondsAtStart, error) &&
          Member(h, "colorSeed", r.colorSeed, error) &&
          Member(h, "audioOffsetMs", r.audioOffsetMs, error) &&
          Member(h, "steeringDegreesPerScreenWidth", r.steeringDegreesPerScreenWidth, error) &&
          Member(h, "keyboardSteering", r.keyboardSteering, error) &&
          Member(h, "keyboardTurnDegreesPerSecond", r.keyboardTurnDegreesPerSecond, error) &&
          Member(h, "playedAt", r.playedAt, error))) {
        return false;
    }
    r.songClock = false;
    // Replays from before the award step was recorded played on a first launch's step.
    r.rewardAtStart = 1;
    if (version >= 3 && !(Member(h, "rewardAtStart", r.rewardAtStart, error) &&
                          Member(h, "songClock", r.songClock, error))) {
        return false;
    }
    // An older header may still carry the reward step. If it does, it replaces the 1 set above and
    // has to be valid.
    if (version < 3 && h.contains("rewardAtStart") &&
        !Member(h, "rewardAtStart", r.rewardAtStart, error)) {
        return false;
    }
    if (r.song < 0 || r.ball < 0 || r.rewardAtStart < 0) {
        error = "the header's song, ball or reward step is negative";
        return false;
    }
    r.claim.reset();
    if (auto it = h.find("claim"); it != h.end()) {
        RunSummary claim;
        if (!ReadClaim(*it, claim, error)) {
            return false;
        }
        claim.song = r.song;
        r.claim = claim;
    }
    return true;
}

// Writes the frame count, then runs of equal frames: the run length, a flags byte and only the
// fields that differ from the run before. The first run is compared with a default ReplayFrame,
// which ReadFrames starts from too, so changed defaults would alter how stored replays read. Three
// default frames take three bytes in all: 03 for the count, 03 for the run and 00 for the flags.
void WriteFrames(Writer& w, const std::vector<ReplayFrame>& frames) {
    w.Varint(frames.size());
    ReplayFrame previous;
    for (std::size_t i = 0; i < frames.size();) {
        const ReplayFrame& f = frames[i];
        std::size_t repeat = 1;
        while (i + repeat < frames.size() && frames[i + repeat] == f) {
            ++repeat;
        }
        // The pointer bit is the state itself, not a change, so it is given anew with each run.
        // The other bits say that a field follows.
        std::uint8_t flags = f.pointerDown ? kDown : 0;
        flags |= (f.x != previous.x || f.y != previous.y) ? kPosition : 0;
        flags |= f.seconds != previous.seconds ? kSeconds : 0;
        flags |= f.touches != previous.touches ? kTouches : 0;
        flags |= f.keys != previous.keys ? kKeys : 0;
        flags |= f.padButtons != previous.padButtons ? kPad : 0;
        flags |= f.stickX != previous.stickX ? kStick : 0;
        flags |= SongField(f) != SongField(previous) ? kSong : 0;
        w.Varint(repeat);
        w.U8(flags);
        if (flags & kPosition) {
            w.F32(f.x);
            w.F32(f.y);
        }
        if (flags & kSeconds) {
            w.F64(f.seconds);
        }
        if (flags & kTouches) {
            w.U8(static_cast<std::uint8_t>(f.touches));
        }
        if (flags & kKeys) {
            w.Le(f.keys, 2);
        }
        if (flags & kPad) {
            w.Le(f.padButtons, 2);
        }
        if (flags & kStick) {
            w.F32(f.stickX);
        }
        if (flags & kSong) {
            w.Varint(SongField(f));
        }
        // The reader keeps the last frame as its base in the same way; the two must move on
        // together or every later difference would be applied to the wrong values.
        previous = f;
        i += repeat;
    }
}

// Updates f in place: a field without its flag keeps the value of the run before, so the caller
// must pass the same frame each time. The fields come in the order WriteFrames puts them. The
// range tests at the end run on the whole frame, and those for length and stick are written as a
// negated "within range" so that NaN fails them as well.
bool ReadFrame(Reader& r, std::uint8_t knownFlags, ReplayFrame& f, std::string& error) {
    if (!r.Has(1)) {
        error = "the frames end early";
        return false;
    }
    const auto flags = static_cast<std::uint8_t>(r.Le(1));
    if (flags & ~knownFlags) {
        error = fmt::format("a frame has unknown flags {:#04x}", flags);
        return false;
    }
    // The size of all fixed-width fields is checked at once, because Le does not look for the end.
    // A frame with position and keys needs 8 + 2 = 10 bytes. The song field has no fixed size and
    // is checked by Varint itself.
    const std::size_t need = ((flags & kPosition) ? 8 : 0) + ((flags & kSeconds) ? 8 : 0) +
                             ((flags & kTouches) ? 1 : 0) + ((flags & kKeys) ? 2 : 0) +
                             ((flags & kPad) ? 2 : 0) + ((flags & kStick) ? 4 : 0);
    if (!r.Has(need)) {
        error = "the frames end early";
        return false;
    }
    f.pointerDown = flags & kDown;
    if (flags & kPosition) {
        f.x = std::bit_cast<float>(static_cast<std::uint32_t>(r.Le(4)));
        f.y = std::bit_cast<float>(static_cast<std::uint32_t>(r.Le(4)));
    }
    if (flags & kSeconds) {
        f.seconds = std::bit_cast<double>(r.Le(8));
    }
    if (flags & kTouches) {
        f.touches = static_cast<int>(r.Le(1));
    }
    if (flags & kKeys) {
        f.keys = static_cast<std::uint16_t>(r.Le(2));
    }
    if (flags & kPad) {
        f.padButtons = static_cast<std::uint16_t>(r.Le(2));
    }
    if (flags & kStick) {
        f.stickX = std::bit_cast<float>(static_cast<std::uint32_t>(r.Le(4)));
    }
    std::uint64_t song = 0;
    if ((flags & kSong) && !r.Varint(song)) {
        error = "the frames end early";
        return false;
    }
    // Undoes SongField: 11 has its lowest bit set, so the song plays; the rest is 5, whose lowest
    // bit marks a negative advance, and 2 ^ -1 gives -3.
    if (flags & kSong) {
        f.songPlaying = song & 1u;
        const std::uint64_t zigzag = song >> 1;
        f.songAdvance =
            static_cast<std::int64_t>(zigzag >> 1) ^ -static_cast<std::int64_t>(zigzag & 1u);
        if (f.songAdvance > kMaxSongAdvance || f.songAdvance < -kMaxSongAdvance) {
            error = "a frame's song clock moves further than a song is long";
            return false;
        }
    }
    // A frame's length must be one a frame can have; a pointer must be on the screen; a
    // stick goes from -1 to 1.
    if (!(f.seconds >= 0.0 && f.seconds <= 1.0) || !std::isfinite(f.x) || !std::isfinite(f.y) ||
        f.x < -1.0f || f.x > 2.0f || f.y < -1.0f || f.y > 2.0f || !(std::abs(f.stickX) <= 1.0f)) {
        error = "a frame has a length, a pointer place or a stick out of range";
        return false;
    }
    return true;
}

bool ReadFrames(Reader& r, std::uint8_t knownFlags, std::vector<ReplayFrame>& frames,
                std::string& error) {
    std::uint64_t count = 0;
    // The count is limited before reserve, so a bad count cannot ask for a huge block of memory.
    if (!r.Varint(count) || count > Replay::MaxFrames) {
        error = fmt::format("the frame count is missing or above {}", Replay::MaxFrames);
        return false;
    }
    frames.clear();
    frames.reserve(static_cast<std::size_t>(count));
    // Lives outside the loop because each run is stored as its difference from the one before.
    ReplayFrame f;
    while (frames.size() < count) {
        std::uint64_t repeat = 0;
        if (!r.Has(1)) {
            error = "the frames end early";
            return false;
        }
        // A run may not be empty or go past the promised count: with 5 frames announced and 3
        // read, a run of 3 is refused because only 2 are open.
        if (!r.Varint(repeat) || repeat == 0 || repeat > count - frames.size()) {
            error = "a run of frames has a bad length";
            return false;
        }
        if (!ReadFrame(r, knownFlags, f, error)) {
            return false;
        }
        frames.insert(frames.end(), static_cast<std::size_t>(repeat), f);
    }
    return true;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Turns each three bytes into four characters and fills a short last group with '='. The single
// byte "A" (65) gives "QQ==": its upper six bits are 16, which is Q, and its last two bits
// followed by zeros are 16 again.
std::string ToBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            v |= static_cast<unsigned char>(bytes[i + 2]);
        }
        out.push_back(kBase64[(v >> 18) & 63]);
        out.push_back(kBase64[(v >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? kBase64[v & 63] : '=');
    }
    return out;
}

// Takes only whole groups of four, without spaces or line breaks. Padding may stand only in the
// last two places of the last group, and nothing but padding may follow it. Each '=' takes one
// byte off the group's output, so "QQ==" gives back the one byte 65. Empty text gives empty bytes.
std::optional<std::string> FromBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        int pad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            const char* at = std::strchr(kBase64, c);
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            // strchr also finds the zero that ends the alphabet, so a zero character in the text
            // has to be refused by name; it would otherwise count as digit 64.
            if (c == '\0' || !at || pad) {
                return std::nullopt;
            }
            v = (v << 6) | static_cast<std::uint32_t>(at - kBase64);
        }
        out.push_back(static_cast<char>(v >> 16));
        if (pad < 2) {
            out.push_back(static_cast<char>((v >> 8) & 0xFF));
        }
        if (pad < 1) {
            out.push_back(static_cast<char>(v & 0xFF));
        }
    }
    return out;
}

}  // namespace

std::string Replay::EncodeText() const {
    return ToBase64(Encode());
}

std::string Replay::DecodeText(std::string_view text, Replay& out) {
    // Refused by length before any decoding, so an overlong text costs no memory. Base64 needs
    // four characters for three bytes, and the added 4 leaves room for a padded last group.
    if (text.size() > MaxBytes / 3 * 4 + 4) {
        return "it is longer than a replay can be";
    }
    const std::optional<std::string> bytes = FromBase64(text);
    if (!bytes) {
        return "it is not base64 text";
    }
    return Decode(*bytes, out);
}

const std::vector<int>& Replay::Keys() {
    // Built on the first call and shared afterwards. The nine entries stay within the 16 bits that
    // a frame has for its keys.
    static const std::vector<int> keys = {
        static_cast<int>(KeyCode::LeftArrow), static_cast<int>(KeyCode::RightArrow),
        static_cast<int>(KeyCode::A),         static_cast<int>(KeyCode::D),
        static_cast<int>(KeyCode::Escape),    static_cast<int>(KeyCode::Space),
        static_cast<int>(KeyCode::Return),    static_cast<int>(KeyCode::Backspace),
        static_cast<int>(KeyCode::P)};
    return keys;
}

const std::vector<int>& Replay::PadButtons() {
    static const std::vector<int> buttons = {
        static_cast<int>(PadButton::DpadLeft), static_cast<int>(PadButton::DpadRight),
        static_cast<int>(PadButton::A), static_cast<int>(PadButton::B)};
    return buttons;
}

// Puts the parts in the order Decode reads them. The header is dumped first because its length
// goes in front of it.
std::string Replay::Encode() const {
    Writer w;
    w.Bytes({Magic, sizeof Magic});
    w.Le(FormatVersion, 2);
    const std::string header = HeaderJson(*this).dump();
    w.Varint(header.size());
    w.Bytes(header);
    WriteFrames(w, frames);
    // Must come last: the hash covers everything written so far, and the argument is computed
    // before Le appends its own eight bytes.
    w.Le(Fnv1a(w.out()), 8);
    // out() returns a reference, so without the move the whole string would be copied.
    return std::move(w.out());
}

// Returns an empty text on success, otherwise the reason. The result is built in a local replay
// and moved to the output at the very end, so a failure leaves the caller's replay as it was.
std::string Replay::Decode(std::string_view bytes, Replay& out) {
    if (bytes.size() > MaxBytes) {
        return fmt::format("it is {} bytes, above the limit of {}", bytes.size(), MaxBytes);
    }
    // The smallest size is mark, version and checksum. Testing it first keeps the subtraction of 8
    // below from wrapping and makes the unchecked reads of mark and version stay inside the body.
    if (bytes.size() < sizeof Magic + 2 + 8 || std::memcmp(bytes.data(), Magic, sizeof Magic)) {
        return "it is not a replay (no OTRP mark)";
    }
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    Reader tail(bytes.substr(bytes.size() - 8));
    if (tail.Le(8) != Fnv1a(body)) {
        return "it is damaged (its checksum does not match)";
    }
    Reader r(body);
    r.Bytes(sizeof Magic);
    const auto version = static_cast<std::uint16_t>(r.Le(2));
    if (version < OldestFormatVersion || version > FormatVersion) {
        return fmt::format("its format version {} is not one this game reads ({} to {})", version,
                           OldestFormatVersion, FormatVersion);
    }
    std::uint64_t headerSize = 0;
    if (!r.Varint(headerSize) || headerSize > MaxHeaderBytes || !r.Has(headerSize)) {
        return "its header is missing or too long";
    }
    auto header = JsonText::Parse(r.Bytes(static_cast<std::size_t>(headerSize)));
    if (!header) {
        return "its header is not JSON: " + header.error;
    }
    Replay read;
    std::string error;
    // Before version 3 the song bit is unknown, so an older replay that sets it is refused instead
    // of being read with a field its format does not have.
    const std::uint8_t knownFlags = version >= 3 ? kKnownFlags : kKnownFlagsWithoutSong;
    if (!ReadHeader(*header, version, read, error) ||
        !ReadFrames(r, knownFlags, read.frames, error)) {
        return error;
    }
    // The frames must end exactly where the checksum starts; leftover bytes mean that the parts do
    // not add up.
    if (r.left() != 0) {
        return "it has bytes after its frames";
    }
    out = std::move(read);
    return {};
}

// Nothing when the replay fits, otherwise a text with both sides of the mismatch. The game version
// must be equal to the letter; then the level's name and content hash must both match. The song
// number appears only in the message and is not compared.
std::optional<std::string> Replay::RefusalFor(std::string_view version,
                                              const NewLevelData& level) const {
    if (gameVersion != version) {
        return fmt::format("the replay was recorded by Orbitune {}, and this is Orbitune {}",
                           gameVersion, version);
    }
    if (levelName != level.Name || levelHash != LevelContentHash(level)) {
        return fmt::format(
            "the replay is of another level (\"{}\", {}) than song {} here "
            "(\"{}\", {})",
            levelName, levelHash, song, level.Name, LevelContentHash(level));
    }
    return std::nullopt;
}

std::string GameVersion() {
    return ORBITUNE_GAME_VERSION;
}

// The last part of an address: where a song is fetched from (a content server, the
// player's data folder) is no part of the level; its sound file's name is (a player's
// song is named by its bytes).
std::string FileNameOf(const std::string& address) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is kept:
    // "songs/a.ogg" and "a.ogg" both give "a.ogg".
    return address.substr(address.find_last_of('/') + 1);
}

// Hashes the level's JSON text after the parts that may differ between installations are evened
// out on a separate shape. Any change to the fields or the text form ShapeToJson gives changes the
// hash, and replays recorded before it are then refused as being of another level.
std::string LevelContentHash(const NewLevelData& level) {
    JsonClassForNewLevelData shape = level.ToJsonShape();
    shape.Image_Link = FileNameOf(shape.Image_Link);
    shape.Audio_Link = FileNameOf(shape.Audio_Link);
    shape.Clip_Link = FileNameOf(shape.Clip_Link);
    // Set to a fixed value so that a new price does not make a level's replays unusable.
    shape.Cost = 0;
    const std::string text = NewLevelData::ShapeToJson(shape).dump();
    // Padded with zeros to 16 digits, so the hash has one fixed text form, and that text is what
    // RefusalFor compares.
    return fmt::format("{:016x}", Fnv1a(text));
}

}  // namespace orbitune
