/*
 * Builds MP3 streams with ID3 tags in front and behind, reads them with SongTags and compares
 * title, artist, cover and logged problems. Most of it is one table, in which a case expects
 * either no problem or exactly one. Damage to a tag must leave the read going, with the affected
 * fields empty and the file named in the message. The second test covers the limit on the size of
 * a whole tag.
 */
#include "platform/Texture.h"
#include "platform/media/SongTags.h"
#include "support/Id3TestTags.h"
#include "support/Mp3TestEncoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace orbitune;
using namespace orbitune::test;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector rather than an error, which is why the caller
// asserts that the cover is not empty before using it.
Bytes Cover() {
    std::ifstream file(std::filesystem::path(ORBITUNE_SOURCE_DIR) / "assets" / "content" /
                           "pictures" / "ring-runner.png",
                       std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The head is taken by value and grown, so a tag passed in by name stays unchanged for other
// cases.
Bytes Joined(Bytes head, const Bytes& audio, const Bytes& tail = {}) {
    head.insert(head.end(), audio.begin(), audio.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(SongTags, AreReadFromEveryKindOfTagAndBadOnesAreNamed) {
    const Bytes audio = EncodeSineMp3(1.0);
    const Bytes cover = Cover();
    ASSERT_FALSE(cover.empty());
    const auto tagged = [&](int version) {
        return Id3v2Tag({{"TIT2", Id3Text("Night Drive", version)},
                         {"TPE1", Id3Text("The Orbits", version)},
                         {"APIC", Id3Picture("image/png", cover)}},
                        version);
    };
    Bytes brokenHeader = tagged(3);
    // Bytes 6 to 9 hold the tag's size, and a synchsafe byte keeps its top bit clear, which 0xff
    // does not.
    brokenHeader[6] = 0xff;  // not a synchsafe size
    Bytes overlong = Id3v2Tag({{"TIT2", Id3Text("Cut", 3)}}, 3);
    // This one is well formed, but 0x7f in the highest place means 127 * 2097152, about 266
    // million bytes.
    overlong[6] = 0x7f;  // claims far more than the file
    const Bytes huge(SongTags::DefaultMaxCoverBytes + 1, 0x89);
    struct Case {
        const char* what;
        Bytes mp3;
        std::string title, artist;
        bool cover;
        std::string problem;  // a part of the one problem logged, or none
    };
    // Fields are filled one by one: with both tags present the title comes from ID3v2 and the
    // missing artist from ID3v1. An unusable cover does not cost the title. In the text that is
    // not UTF-8, the bytes e9 and c1 each become the replacement character ef bf bd, and no
    // problem is logged.
    const std::vector<Case> cases = {
        {"none", audio, "", "", false, ""},
        {"ID3v1", Joined({}, audio, Id3v1Tag("Old Tape", "Cassette Club")), "Old Tape",
         "Cassette Club", false, ""},
        {"ID3v2.3 with APIC", Joined(tagged(3), audio), "Night Drive", "The Orbits", true, ""},
        {"ID3v2.4 with APIC", Joined(tagged(4), audio), "Night Drive", "The Orbits", true, ""},
        {"ID3v2 and ID3v1",
         Joined(Id3v2Tag({{"TIT2", Id3Text("New", 4)}}, 4), audio,
                Id3v1Tag("Old", "Artist Of Old")),
         "New", "Artist Of Old", false, ""},
        {"broken header", Joined(brokenHeader, audio), "", "", false, "broken ID3v2 tag header"},
        {"size past the end", Joined(overlong, audio), "", "", false, "more than the file's"},
        {"APIC not an image",
         Joined(Id3v2Tag({{"TIT2", Id3Text("Odd", 3)},
                          {"APIC", Id3Picture("image/jpeg", Bytes(5000, 'x'))}},
                         3),
                audio),
         "Odd", "", false, "cover picture (image/jpeg) cannot be used"},
        {"ID3v2.4 text that is not UTF-8",
         Joined(Id3v2Tag({{"TIT2", Id3Text("Caf\xe9 \xc1r", 4)}}, 4), audio),
         "Caf\xef\xbf\xbd \xef\xbf\xbdr", "", false, ""},
        {"huge APIC",
         Joined(Id3v2Tag({{"TIT2", Id3Text("Big", 3)}, {"APIC", Id3Picture("image/png", huge)}}, 3),
                audio),
         "Big", "", false, "more than the limit of 4.0 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SongTags tags = SongTags::Read(c.mp3, "song.mp3");
        EXPECT_EQ(tags.title, c.title);
        EXPECT_EQ(tags.artist, c.artist);
        EXPECT_EQ(!tags.cover.empty(), c.cover);
        if (c.cover) {
            EXPECT_EQ(tags.cover, cover);
            EXPECT_EQ(tags.coverExtension, "png");
        }
        if (c.problem.empty()) {
            // The message after the check is evaluated on failure alone, so front() is not called
            // on an empty list.
            EXPECT_TRUE(tags.problems.empty()) << tags.problems.front();
        } else {
            ASSERT_EQ(tags.problems.size(), 1u);
            EXPECT_NE(tags.problems[0].find(c.problem), std::string::npos) << tags.problems[0];
            EXPECT_EQ(tags.problems[0].rfind("song.mp3", 0), 0u) << tags.problems[0];
        }
    }
}

TEST(SongTags, ATagLargerThanTheLimitIsSkippedUnread) {
    const Bytes mp3 = Joined(
        Id3v2Tag(
            {{"TIT2", Id3Text("Long", 4)}, {"APIC", Id3Picture("image/png", Bytes(300000, 1))}}, 4),
        EncodeSineMp3(0.5));
    // The picture's 300000 bytes are below the cover limit, so it is the last argument, 100000 for
    // the whole tag, that rejects it. The title goes too, although it comes first in the tag.
    const SongTags tags = SongTags::Read(mp3, "long.mp3", SongTags::DefaultMaxCoverBytes, 100000);
    EXPECT_TRUE(tags.title.empty());
    ASSERT_EQ(tags.problems.size(), 1u);
    EXPECT_NE(tags.problems[0].find("ID3v2 tag is 0.3 MB"), std::string::npos) << tags.problems[0];
}

}  // namespace
