/*
 * Turns links found in content into full URLs and refuses those that would leave the content base.
 * ResolveContentUrl first sorts absolute links from relative ones. A file: link inside the base is
 * cut down to its relative part and sent through the same function again, so both kinds meet the
 * same path checks. The path is then split at slashes, its dot segments are worked out, and the
 * result is joined to the base, with any query or fragment put back unchanged. FileUrlForFolder
 * builds a URL for a local folder that can serve as such a base.
 */
#include "platform/io/ContentUrl.h"

#include "platform/Log.h"

#include <cctype>
#include <vector>

namespace orbitune {

namespace {

void Refuse(std::string_view link, std::string_view why) {
    Log::Warning("Content link \"" + std::string(link) + "\" " + std::string(why) +
                 "; not fetched");
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        // tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lowered;
}

// The segment as a server would read it, as far as dots go: "%2e%2E" is "..".
std::string DecodedDots(std::string_view segment) {
    std::string lowered = Lowered(segment);
    std::string decoded;
    for (size_t i = 0; i < lowered.size(); ++i) {
        // The text is already lower case, so one comparison covers both spellings. A cut-off "%2"
        // at the end does not match and is copied as it is.
        if (lowered.compare(i, 3, "%2e") == 0) {
            decoded += '.';
            i += 2;
        } else {
            decoded += lowered[i];
        }
    }
    return decoded;
}

std::string EncodedSpaces(std::string_view segment) {
    std::string encoded;
    for (char c : segment) {
        if (c == ' ') {
            encoded += "%20";
        } else {
            encoded += c;
        }
    }
    return encoded;
}

bool IsUnreservedPathByte(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

// "img:1.png" counts as absolute because "img" has the form of a scheme, while "a/b:c" does not,
// since a slash cannot be part of one.
bool IsAbsoluteUrl(std::string_view link) {
    size_t colon = link.find(':');
    // One letter before the colon would be a drive letter, not a scheme.
    if (colon == std::string_view::npos || colon < 2) {
        return false;
    }
    if (!std::isalpha(static_cast<unsigned char>(link[0]))) {
        return false;
    }
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(link[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

namespace {

// Only the link is lowered, so `scheme` must be passed in lower case.
bool HasScheme(std::string_view link, std::string_view scheme) {
    return link.size() > scheme.size() && link[scheme.size()] == ':' &&
           Lowered(link.substr(0, scheme.size())) == scheme;
}

}  // namespace

std::optional<std::string> ResolveContentUrl(std::string_view base, std::string_view link) {
    if (link.empty()) {
        return std::nullopt;
    }
    if (IsAbsoluteUrl(link)) {
        if (HasScheme(link, "http") || HasScheme(link, "https")) {
            return std::string(link);
        }
        // A local file only where the content itself is local, and only inside its folder:
        // read as a link relative to the base, so ".." cannot climb out of it.
        std::string folder(base);
        // The final slash makes the prefix test below stop at a folder boundary: without it, a
        // base ending in "maps" would also accept a link into "maps2".
        if (!folder.empty() && folder.back() != '/') {
            folder += '/';
        }
        if (!HasScheme(link, "file") || !HasScheme(base, "file")) {
            Refuse(link, "is neither an http(s) address nor relative to the content base");
            return std::nullopt;
        }
        if (!link.starts_with(folder)) {
            Refuse(link, "names a local file outside the content base");
            return std::nullopt;
        }
        // The remainder runs through the relative checks, which catch ".." segments the prefix
        // test lets pass. A link naming just the folder leaves an empty remainder and gives
        // nothing.
        return ResolveContentUrl(base, link.substr(folder.size()));
    }
    // This also guarantees that back() further down has a character to read.
    if (base.empty()) {
        Refuse(link, "is relative and no content base is set");
        return std::nullopt;
    }
    if (link.front() == '/') {
        Refuse(link, "must be relative to the content base");
        return std::nullopt;
    }
    if (link.find('\\') != std::string_view::npos) {
        Refuse(link, "contains a backslash");
        return std::nullopt;
    }
    // Dots and encoded slashes matter only in the path, so the query and fragment are set apart
    // before those checks.
    const size_t suffixAt = link.find_first_of("?#");
    const std::string_view path = link.substr(0, suffixAt);
    const std::string_view suffix =
        suffixAt == std::string_view::npos ? std::string_view() : link.substr(suffixAt);
    const std::string loweredPath = Lowered(path);
    // A server may decode these into separators after the split below has treated them as ordinary
    // text, which would hide a ".." from it.
    if (loweredPath.find("%2f") != std::string::npos ||
        loweredPath.find("%5c") != std::string::npos) {
        Refuse(link, "contains an encoded slash");
        return std::nullopt;
    }

    std::vector<std::string_view> segments;
    size_t start = 0;
    // Example: "x/../y z/?v=1" has the path "x/../y z/". "x" is pushed, ".." removes it, "y z" is
    // pushed and the empty last segment is dropped. After the base folder the result reads
    // "y%20z/?v=1".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view segment = path.substr(start, end - start);
        // The decoded form serves just to recognise dot segments; the segment kept is the original
        // spelling.
        const std::string dots = DecodedDots(segment);
        if (dots == "..") {
            if (segments.empty()) {
                Refuse(link, "climbs out of the content base");
                return std::nullopt;
            }
            segments.pop_back();
        } else if (!segment.empty() && dots != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }

    std::string resolved(base);
    if (resolved.back() != '/') {
        resolved += '/';
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            resolved += '/';
        }
        resolved += EncodedSpaces(segments[i]);
    }
    // The split drops the empty last segment, so a closing slash is restored here. With no
    // segments left, the base's own slash already ends the path.
    if (!segments.empty() && path.ends_with('/')) {
        resolved += '/';
    }
    resolved += suffix;
    return resolved;
}

std::string FileUrlForFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error) {
        absolute = folder;
    }
    // lexically_normal resolves "." and ".." by text alone, without following symbolic links, and
    // generic_string uses "/" as separator.
    std::string path = absolute.lexically_normal().generic_string();
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 127 too. A
    // space, 0x20, becomes "%20", and the byte 0xC3 becomes "%C3".
    for (unsigned char c : path) {
        if (IsUnreservedPathByte(c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0x0F];
        }
    }
    if (url.back() != '/') {
        url += '/';
    }
    return url;
}

}  // namespace orbitune
