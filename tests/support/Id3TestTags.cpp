/*
 * Writes small ID3 tags into byte vectors for tests that read them. Text and picture bodies are
 * made first, wrapped as frames, and then joined behind a tag header that carries their total
 * size. The version passed for a text body must match the one given to the tag, since encoding and
 * frame sizes depend on it.
 */
#include "Id3TestTags.h"

#include <algorithm>

namespace orbitune::test {

namespace {

// Writes four bytes, highest first. Synchsafe sizes use 7 bits a byte, so 257 becomes 0 0 2 1,
// while the plain form is 0 0 1 1.
void PutSize(std::vector<std::uint8_t>& out, std::size_t size, bool synchsafe) {
    const int shift = synchsafe ? 7 : 8;
    const std::size_t mask = synchsafe ? 0x7f : 0xff;
    for (int i = 3; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>((size >> (shift * i)) & mask));
    }
}

}  // namespace

std::vector<std::uint8_t> Id3Text(const std::string& text, int version) {
    std::vector<std::uint8_t> body;
    if (version == 4) {
        body.push_back(3);
        body.insert(body.end(), text.begin(), text.end());
        return body;
    }
    // The mark FF FE announces low byte first, so each character comes before its zero byte.
    body = {1, 0xff, 0xfe};
    for (char c : text) {
        body.push_back(static_cast<std::uint8_t>(c));
        body.push_back(0);
    }
    return body;
}

std::vector<std::uint8_t> Id3Picture(const std::string& mime,
                                     const std::vector<std::uint8_t>& picture) {
    std::vector<std::uint8_t> body{0};
    body.insert(body.end(), mime.begin(), mime.end());
    body.push_back(0);
    body.push_back(3);  // front cover
    body.push_back(0);  // no description
    body.insert(body.end(), picture.begin(), picture.end());
    return body;
}

std::vector<std::uint8_t> Id3v2Tag(const std::vector<Id3Frame>& frames, int version) {
    std::vector<std::uint8_t> content;
    for (const Id3Frame& frame : frames) {
        content.insert(content.end(), frame.id.begin(), frame.id.end());
        // Frame sizes are synchsafe in 2.4 but plain in 2.3; the tag size below is synchsafe in
        // both.
        PutSize(content, frame.body.size(), version == 4);
        content.push_back(0);
        content.push_back(0);
        content.insert(content.end(), frame.body.begin(), frame.body.end());
    }
    std::vector<std::uint8_t> tag{'I', 'D', '3', static_cast<std::uint8_t>(version), 0, 0};
    PutSize(tag, content.size(), true);
    tag.insert(tag.end(), content.begin(), content.end());
    return tag;
}

std::vector<std::uint8_t> Id3v1Tag(const std::string& title, const std::string& artist) {
    std::vector<std::uint8_t> tag(128, 0);
    tag[0] = 'T';
    tag[1] = 'A';
    tag[2] = 'G';
    // Fields hold 30 bytes: longer text is cut, shorter text keeps the zero fill.
    std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 30), tag.begin() + 3);
    std::copy_n(artist.begin(), std::min<std::size_t>(artist.size(), 30), tag.begin() + 33);
    tag[127] = 255;  // no genre
    return tag;
}

}  // namespace orbitune::test
