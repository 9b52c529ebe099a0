/*
 * Checks that a replay reads back unchanged from its binary and text forms, and that damaged,
 * out-of-range or mismatched ones are refused with a telling message. The tests start from one
 * sample replay and change either its fields before encoding or its bytes after, then look at the
 * text Decode returns, where an empty string means success. Byte edits meant to get past the
 * checksum go through Resealed; without it the checksum error would hide the check under test.
 * AsVersionTwo rebuilds an older file from a current one in the same way.
 */
#include "data/NewLevelData.h"
#include "data/Replay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cstring>
#include <functional>
#include <string>

namespace orbitune {
namespace {

Replay SampleReplay() {
    Replay r;
    r.gameVersion = GameVersion();
    r.levelName = "Glass Horizon";
    r.levelHash = "0123456789abcdef";
    r.song = 3;
    r.ball = 2;
    r.diamondsAtStart = 450;
    r.colorSeed = 0xDEADBEEF;
    r.audioOffsetMs = 37.5;
    r.keyboardSteering = true;
    r.playedAt = 1798000000;
    r.claim = RunSummary{3, RunOutcome::Finished, 92, 92, 1, 2, 5, 550, 6458, 0};
    for (int i = 0; i < 500; ++i) {
        ReplayFrame f;
        // Long runs of one state, and frames that each differ.
        f.pointerDown = (i / 40) % 2 == 1;
        f.touches = f.pointerDown ? 1 : 0;
        // While the pointer is down x slides, from 0.5 at frame 40 to 0.5 + 39 * 0.0071 = 0.7769
        // at frame 79, so no two neighbours in that run are equal. While it is up x stays at 0.5.
        f.x = f.pointerDown ? 0.5f + static_cast<float>(i % 40) * 0.0071f : 0.5f;
        f.y = 0.3f;
        f.seconds = i == 250 ? 0.0331 : 1.0 / 60.0;
        f.keys = i > 400 ? 0x3 : 0;
        f.padButtons = i > 300 && i < 350 ? 0x2 : 0;
        f.stickX = i > 420 ? -0.375f : 0.0f;
        // A song that plays on at 735 clip frames a frame, then is sought back and stops.
        f.songPlaying = i < 480;
        // From frame 480 the song is stopped, yet the advance stays nonzero, so a codec that
        // dropped the advance of a stopped song would fail the round trip.
        f.songAdvance = i == 470 ? -30000 : (i % 97 == 0 ? 736 : 735);
        r.frames.push_back(f);
    }
    return r;
}

// Puts the checksum right after a change, so a reader sees the change itself.
std::string Resealed(std::string bytes) {
    // This is 64-bit FNV-1a over everything but the last 8 bytes, and it has to match what Decode
    // computes. The input must already end in 8 bytes kept for the checksum, whatever they hold.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ull;
    }
    for (int i = 0; i < 8; ++i) {
        // The checksum is stored low byte first.
        bytes[bytes.size() - 8 + static_cast<std::size_t>(i)] = static_cast<char>(hash >> (8 * i));
    }
    return bytes;
}

TEST(ReplayFormat, ReadsBackWhatItWrote) {
    const Replay written = SampleReplay();
    const std::string bytes = written.Encode();
    EXPECT_EQ(bytes.substr(0, 4), "OTRP");
    Replay read;
    ASSERT_EQ(Replay::Decode(bytes, read), "");
    EXPECT_EQ(read, written);
    // Frames that repeat cost a few bytes a run, not a record each.
    EXPECT_LT(bytes.size(), 500u * 10u);

    Replay fromText;
    ASSERT_EQ(Replay::DecodeText(written.EncodeText(), fromText), "");
    EXPECT_EQ(fromText, written);
}

TEST(ReplayFormat, RefusesDamagedFilesSayingWhy) {
    const std::string good = SampleReplay().Encode();
    // The offset holds only while the header is 128 to 16383 bytes long, the range that takes a
    // two-byte varint. Outside it, the '#' below would not land on the first character of the
    // JSON.
    const std::size_t headerAt = 4 + 2 + 2;  // magic, version, a two-byte varint length
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "not a replay"},
        {"another file", [] { return std::string("PNG\x89 not a replay at all"); }, "not a replay"},
        {"a flipped bit",
         [&] {
             // Left without a new checksum on purpose, since the stale one is what must give the
             // change away.
             std::string b = good;
             b[b.size() / 2] ^= 0x10;
             return b;
         },
         "checksum"},
        {"cut short",
         [&] { return Resealed(good.substr(0, good.size() - 40) + std::string(8, '\0')); },
         "frames"},
        {"a later format",
         [&] {
             std::string b = good;
             // Byte 4 is the low byte of the version, which follows the four-byte magic.
             b[4] = 4;
             return Resealed(b);
         },
         "format version 4"},
        {"bytes after the frames",
         [&] { return Resealed(good.substr(0, good.size() - 8) + "xx" + std::string(8, '\0')); },
         "after its frames"},
        {"a header that is not JSON",
         [&] {
             std::string b = good;
             b[headerAt] = '#';
             return Resealed(b);
         },
         "not JSON"},
        {"a header missing a member",
         [&] {
             std::string b = good;
             const auto at = b.find("\"levelHash\"");
             // Both names are 11 characters with their quotes, so the header length stored before
             // the JSON stays right and the missing member is the only fault.
             b.replace(at, 11, "\"levelHasX\"");
             return Resealed(b);
         },
         "no \"levelHash\""},
        {"a claim of an unknown outcome",
         [&] {
             std::string b = good;
             const auto at = b.find("\"finished\"");
             b.replace(at, 10, "\"finishex\"");
             return Resealed(b);
         },
         "\"outcome\""},
    };
    for (const Case& c : cases) {
        // Starts filled rather than blank, so a decoder that clears its output before it finds the
        // fault is caught by the comparison below.
        Replay out = SampleReplay();
        const std::string error = Replay::Decode(c.bytes(), out);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(out, SampleReplay()) << c.name << ": a refused file changed the replay";
    }
    Replay out;
    EXPECT_NE(Replay::DecodeText("not base64!", out), "");
}

TEST(ReplayFormat, FrameLengthsAndPlacesOutOfRangeAreRefused) {
    for (double seconds : {-1.0, 2.0}) {
        Replay r = SampleReplay();
        // Encode writes the bad value as it is; the refusal has to come from Decode.
        r.frames[10].seconds = seconds;
        Replay out;
        EXPECT_NE(Replay::Decode(r.Encode(), out).find("out of range"), std::string::npos);
    }
    Replay r = SampleReplay();
    // NaN compares false with everything, so a check that only asks whether x is below or above
    // its limits would let it through.
    r.frames[3].x = std::bit_cast<float>(0x7fc00000u);  // NaN
    Replay out;
    EXPECT_NE(Replay::Decode(r.Encode(), out).find("out of range"), std::string::npos);
    for (float stick : {1.5f, std::bit_cast<float>(0x7fc00000u)}) {
        Replay pushed = SampleReplay();
        pushed.frames[5].stickX = stick;
        EXPECT_NE(Replay::Decode(pushed.Encode(), out).find("out of range"), std::string::npos)
            << stick;
    }
}

TEST(ReplayFormat, RefusesAnotherGameVersionOrLevel) {
    NewLevelData level;
    level.Name = "Glass Horizon";
    level.NoteTime = 2.0f;
    Replay r = SampleReplay();
    // The sample's own hash is a made-up string, so the real one has to be set before a matching
    // level can be accepted.
    r.levelHash = LevelContentHash(level);
    EXPECT_FALSE(r.RefusalFor(GameVersion(), level));

    // Here the argument plays the running game's version, while the message must name the version
    // stored in the replay.
    auto refusal = r.RefusalFor("9.9.9", level);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("recorded by Orbitune " + GameVersion()), std::string::npos);

    NewLevelData edited = level;
    edited.NoteTime = 2.5f;
    refusal = r.RefusalFor(GameVersion(), edited);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("another level"), std::string::npos);

    // Where the song is fetched from is no part of the level; its sound file is.
    NewLevelData fromElsewhere = level;
    fromElsewhere.Audio_Link = "https://cdn.example/songs/glass-horizon.mp3";
    level.Audio_Link = "file:///home/player/content/songs/glass-horizon.mp3";
    // The two addresses differ in scheme and folder but end in the same file name, and the hash
    // must not change. A different file name, below, must change it.
    EXPECT_EQ(LevelContentHash(fromElsewhere), LevelContentHash(level));
    NewLevelData otherSound = level;
    otherSound.Audio_Link = "file:///home/player/content/songs/ion-drift.mp3";
    EXPECT_NE(LevelContentHash(otherSound), LevelContentHash(level));
}

// A file of the oldest version read: its header without the reward step and the song-clock
// mark, its frames without song clocks, under version 2.
std::string AsVersionTwo(const Replay& r) {
    const std::string v3 = r.Encode();
    // Skips the four-byte magic and the two-byte version to reach the header's length.
    std::size_t at = 6;
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(v3[at++]);
        // Each byte gives seven bits, lowest first, and a set top bit says another follows: 0xAC
        // 0x02 is 44 + (2 << 7) = 300.
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) {
            break;
        }
    }
    auto header = nlohmann::json::parse(v3.substr(at, length));
    header.erase("rewardAtStart");
    header.erase("songClock");
    const std::string text = header.dump();
    // The explicit length keeps the zero byte, which would otherwise end the literal.
    std::string out = v3.substr(0, 4) + std::string("\x02\x00", 2);
    // The header got shorter, so its length is written anew; the old one would make the reader
    // take frame bytes for JSON.
    for (std::size_t v = text.size();; v >>= 7) {
        out.push_back(static_cast<char>((v & 0x7F) | (v >= 0x80 ? 0x80 : 0)));
        if (v < 0x80) {
            break;
        }
    }
    // The frame bytes are copied untouched, so song-clock flags in them survive into the version 2
    // file. The tail still carries the old checksum, whose 8 bytes Resealed overwrites.
    return Resealed(out + text + v3.substr(at + length));
}

TEST(ReplayFormat, ReadsTheOldestVersionAsFramesWithoutASongClock) {
    Replay r = SampleReplay();
    for (ReplayFrame& f : r.frames) {
        // With both fields cleared the frames carry no song-clock flags, which a version 2 reader
        // would refuse.
        f.songAdvance = 0;
        f.songPlaying = false;
    }
    Replay read;
    ASSERT_EQ(Replay::Decode(AsVersionTwo(r), read), "");
    EXPECT_FALSE(read.songClock);
    EXPECT_EQ(read.frames, r.frames);
    EXPECT_EQ(read.claim, r.claim);

    // A song-clock flag is no flag of that version.
    Replay withClock = SampleReplay();
    EXPECT_NE(Replay::Decode(AsVersionTwo(withClock), read).find("unknown flags"),
              std::string::npos);
}

// The claim is the summary line's own type: each outcome a replay can claim reads back,
// and the same run is the same whatever its wall time, but not with one number changed.
TEST(ReplayClaim, ReadsBackEachOutcomeAndComparesAsTheSummaryLine) {
    for (RunOutcome outcome : {RunOutcome::Finished, RunOutcome::GameOver, RunOutcome::Stopped}) {
        Replay r = SampleReplay();
        r.claim->outcome = outcome;
        Replay read;
        ASSERT_EQ(Replay::Decode(r.Encode(), read), "") << RunOutcomeName(outcome);
        EXPECT_EQ(read.claim, r.claim);
        // The name written to the file must parse back to the same outcome, so a new outcome needs
        // both directions.
        EXPECT_EQ(ParseRunOutcome(RunOutcomeName(outcome)), outcome);
    }
    EXPECT_FALSE(ParseRunOutcome("won"));

    const RunSummary claimed = *SampleReplay().claim;
    RunSummary timed = claimed;
    timed.wallMs = 1234;
    EXPECT_TRUE(timed.SameRun(claimed));
    EXPECT_EQ(DeterministicSummaryLine(timed), DeterministicSummaryLine(claimed));
    RunSummary longer = claimed;
    ++longer.frames;
    EXPECT_FALSE(longer.SameRun(claimed));
}

}  // namespace
}  // namespace orbitune
