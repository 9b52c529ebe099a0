/*
 * Gets title, artist and cover picture out of an MP3 held in memory. The length of the ID3v2 tag
 * at the front is worked out here first, and only a tag that fits the file and the limit goes to
 * libmpg123. The ID3v1 block at the end comes second and fills only fields still empty, an order
 * that matters because the ID3v2 step assigns its fields without looking. A broken or oversized
 * tag or cover adds a sentence to the problems, and reading goes on with what is left.
 */
#include "platform/media/SongTags.h"

#include "platform/Texture.h"
#include "platform/Utf8.h"

#include <fmt/format.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace orbitune {

namespace {

constexpr std::size_t Id3v2HeaderBytes = 10;
constexpr std::size_t Id3v1Bytes = 128;
constexpr int FrontCover = 3;

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// The fill count includes the terminating NUL, so "Abc" has a fill of 4; strnlen drops it and also
// stays within the buffer if no NUL is there.
std::string Text(const mpg123_string* text) {
    if (text == nullptr || text->p == nullptr || text->fill == 0) {
        return {};
    }
    // libmpg123 passes a frame's UTF-8 through as it is, well-formed or not.
    return Utf8::Repaired(std::string_view(text->p, strnlen(text->p, text->fill)));
}

std::string Megabytes(std::size_t bytes) {
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

// ID3v1 fields are Latin-1, padded with NULs or spaces.
std::string Latin1Field(std::span<const std::uint8_t> field) {
    std::string text;
    for (std::uint8_t c : field) {
        if (c == 0) {
            break;
        }
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            // Latin-1 values are Unicode code points, and those from 0x80 up take two bytes in
            // UTF-8: 0xe9 becomes 0xc3 0xa9.
            text += static_cast<char>(0xc0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

void ReadId3v1(std::span<const std::uint8_t> bytes, SongTags& tags) {
    if (bytes.size() < Id3v1Bytes) {
        return;
    }
    // The block is the last 128 bytes: the marker in 0 to 2, the title in 3 to 32, the artist in
    // 33 to 62.
    const auto tag = bytes.subspan(bytes.size() - Id3v1Bytes);
    if (tag[0] != 'T' || tag[1] != 'A' || tag[2] != 'G') {
        return;
    }
    if (tags.title.empty()) {
        tags.title = Latin1Field(tag.subspan(3, 30));
    }
    if (tags.artist.empty()) {
        tags.artist = Latin1Field(tag.subspan(33, 30));
    }
}

// The whole ID3v2 tag's length from its header (0 when there is none); a broken header
// is a problem and counts as no tag.
std::size_t Id3v2Length(std::span<const std::uint8_t> bytes, const std::string& name,
                        SongTags& tags) {
    if (bytes.size() < Id3v2HeaderBytes || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3') {
        return 0;
    }
    // Each size byte carries seven bits, so its top bit must be clear; OR-ing the four tests them
    // in one comparison. A version byte of 0xff is ruled out by the format.
    const bool sizeIsSynchsafe =
        (bytes[6] | bytes[7] | bytes[8] | bytes[9]) < 0x80 && bytes[3] != 0xff && bytes[4] != 0xff;
    if (bytes[3] < 2 || bytes[3] > 4 || !sizeIsSynchsafe) {
        tags.problems.push_back(
            fmt::format("{} has a broken ID3v2 tag header (version 2.{}); its tags are skipped",
                        name, bytes[3]));
        return 0;
    }
    // Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257. The stored size leaves out the header, and the
    // footer that only version 2.4 can have, so the whole tag is 267 bytes, or 277 with a footer.
    std::size_t size = (std::size_t{bytes[6]} << 21) | (std::size_t{bytes[7]} << 14) |
                       (std::size_t{bytes[8]} << 7) | std::size_t{bytes[9]};
    const bool footer = bytes[3] == 4 && (bytes[5] & 0x10) != 0;
    size += Id3v2HeaderBytes + (footer ? Id3v2HeaderBytes : 0);
    if (size > bytes.size()) {
        tags.problems.push_back(fmt::format(
            "{} has a broken ID3v2 tag: it claims {} bytes, more than the file's {}; its "
            "tags are skipped",
            name, size, bytes.size()));
        return 0;
    }
    return size;
}

// Takes the first picture with data, unless a front cover follows: for types 0, 3, 3 the second
// wins. The result points into the tag's own storage and is valid only as long as the handle that
// owns it.
const mpg123_picture* ChosenPicture(const mpg123_id3v2& v2) {
    const mpg123_picture* chosen = nullptr;
    for (size_t i = 0; i < v2.pictures; ++i) {
        const mpg123_picture& picture = v2.picture[i];
        if (picture.data == nullptr || picture.size == 0) {
            continue;
        }
        if (chosen == nullptr || (picture.type == FrontCover && chosen->type != FrontCover)) {
            chosen = &picture;
        }
    }
    return chosen;
}

// Goes by the leading bytes, not by the MIME type the tag declares.
std::string ExtensionOf(std::span<const std::uint8_t> picture) {
    if (picture.size() >= 8 && picture[0] == 0x89 && picture[1] == 'P' && picture[2] == 'N') {
        return "png";
    }
    if (picture.size() >= 3 && picture[0] == 0xff && picture[1] == 0xd8) {
        return "jpg";
    }
    return "img";
}

void TakeCover(const mpg123_picture& picture, const std::string& name, std::size_t maxCoverBytes,
               SongTags& tags) {
    // The size is checked before decoding, so no work is spent on a picture that would be left out
    // anyway.
    if (picture.size > maxCoverBytes) {
        tags.problems.push_back(
            fmt::format("{}'s cover picture is {}, more than the limit of {}; it is left out", name,
                        Megabytes(picture.size), Megabytes(maxCoverBytes)));
        return;
    }
    const std::span<const std::uint8_t> bytes(picture.data, picture.size);
    std::string error;
    // Decoding is only a test; its result is dropped and the stored bytes are kept as they came.
    if (!Texture::Decode(bytes, name + "'s cover", error)) {
        tags.problems.push_back(fmt::format("{}'s cover picture ({}) cannot be used: {}", name,
                                            Text(&picture.mime_type), error));
        return;
    }
    tags.cover.assign(bytes.begin(), bytes.end());
    tags.coverExtension = ExtensionOf(bytes);
}

// libmpg123 reads the tag from its feed: only the tag and a little audio after it are fed,
// so a long song is not copied.
void ReadId3v2(std::span<const std::uint8_t> bytes, std::size_t tagLength, const std::string& name,
               std::size_t maxCoverBytes, SongTags& tags) {
    Handle handle(mpg123_new(nullptr, nullptr));
    if (!handle) {
        return;
    }
    mpg123_param(handle.get(), MPG123_FLAGS, MPG123_QUIET, 0.0);
    // Without this flag libmpg123 does not store attached pictures, and no cover would be found.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_PICTURE, 0.0);
    if (mpg123_open_feed(handle.get()) != MPG123_OK) {
        return;
    }
    const std::size_t fed = std::min(bytes.size(), tagLength + 16 * 1024);
    mpg123_feed(handle.get(), bytes.data(), fed);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // Asking for the format makes the library parse the fed bytes up to the first audio frame, and
    // so through the tag. The values and the return code are not used; the metadata check below
    // decides.
    mpg123_getformat(handle.get(), &rate, &channels, &encoding);
    mpg123_id3v1* v1 = nullptr;
    mpg123_id3v2* v2 = nullptr;
    if ((mpg123_meta_check(handle.get()) & MPG123_ID3) == 0 ||
        mpg123_id3(handle.get(), &v1, &v2) != MPG123_OK || v2 == nullptr) {
        tags.problems.push_back(name + "'s ID3v2 tag cannot be read; its tags are skipped");
        return;
    }
    // The strings and the cover are copied out here, since the library's storage goes when the
    // handle is released on return.
    tags.title = Text(v2->title);
    tags.artist = Text(v2->artist);
    if (const mpg123_picture* picture = ChosenPicture(*v2)) {
        TakeCover(*picture, name, maxCoverBytes, tags);
    }
}

}  // namespace

SongTags SongTags::Read(std::span<const std::uint8_t> bytes, const std::string& name,
                        std::size_t maxCoverBytes, std::size_t maxTagBytes) {
    SongTags tags;
    const std::size_t tagLength = Id3v2Length(bytes, name, tags);
    if (tagLength > maxTagBytes) {
        tags.problems.push_back(
            fmt::format("{}'s ID3v2 tag is {}, more than the limit of {}; it is skipped", name,
                        Megabytes(tagLength), Megabytes(maxTagBytes)));
    } else if (tagLength > 0) {
        ReadId3v2(bytes, tagLength, name, maxCoverBytes, tags);
    }
    // Runs even when the ID3v2 tag was skipped, so such a song can still get a title and artist.
    ReadId3v1(bytes, tags);
    return tags;
}

}  // namespace orbitune
