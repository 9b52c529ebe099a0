/*
 * Exercises the search for the video decoder library: a module object is given candidate paths,
 * Entry tries them and returns an entry or null with the reason, and VideoDecoder::Open passes a
 * failure on in its own message. The first tests use missing, invalid and unsuitable libraries,
 * and another checks the default candidates. The last runs the game as a child process and reads
 * which libraries the dynamic loader initialised, to show that a start without videos leaves the
 * decoder unloaded.
 */
#include "platform/media/VideoCodecModule.h"

#include "platform/Log.h"
#include "platform/media/VideoDecoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace orbitune {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

const std::string kVideo =
    std::string(ORBITUNE_SOURCE_DIR) + "/assets/content/house-ads/videos/skyline-hop.mp4";

std::shared_ptr<std::vector<std::uint8_t>> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(file),
                                                       std::istreambuf_iterator<char>());
}

// Emptied as well as created, because a failed ASSERT returns before a test's own clean-up and
// would leave files for the next run.
fs::path TestFolder(const std::string& name) {
    fs::path folder = fs::path(ORBITUNE_TEST_BINARY_DIR) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(VideoCodecModuleTest, NoModuleMeansNoVideoWithOneLogLineNamingWhereItWasLookedFor) {
    const fs::path folder = TestFolder("video-module-missing");
    const fs::path missing = folder / VideoCodecModule::FileName();
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the module looks at it.
    std::ofstream(folder / "text.so") << "not a library";
    LogCapture log;
    VideoCodecModule module({missing, folder / "text.so"});

    std::string error;
    EXPECT_EQ(module.Entry(error), nullptr);
    EXPECT_THAT(error, HasSubstr("the video decoder module orbitune-ffmpeg.so cannot be loaded ("));
    EXPECT_THAT(error, HasSubstr(missing.string()));
    EXPECT_THAT(error, HasSubstr((folder / "text.so").string()));

    // Every later video is refused the same way, without another log line.
    std::string videoError;
    EXPECT_EQ(VideoDecoder::Open(ReadBytes(kVideo), "ad.mp4", videoError, module), nullptr);
    EXPECT_EQ(videoError, "Video ad.mp4 cannot be played: " + error);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Entries()[0].message, error + "; no video is played");
    fs::remove_all(folder);
}

TEST(VideoCodecModuleTest, ALibraryWithoutTheEntryIsPassedOverForTheNextPlace) {
    // libm is a shared library like any other, with no decoder in it.
    VideoCodecModule module(
        {"libm.so.6", fs::path(ORBITUNE_TEST_BINARY_DIR) / "tests" / VideoCodecModule::FileName()});
    std::string error;
    ASSERT_NE(module.Entry(error), nullptr) << error;
    // A non-null entry alone does not show that it works, so a real video is opened through the
    // same module.
    auto decoder = VideoDecoder::Open(ReadBytes(kVideo), "skyline-hop.mp4", error, module);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_EQ(decoder->info().width, 540);

    VideoCodecModule onlyLibm({"libm.so.6"});
    EXPECT_EQ(onlyLibm.Entry(error), nullptr);
    EXPECT_THAT(error, HasSubstr("libm.so.6: not a video decoder module of this game's version"));
}

TEST(VideoCodecModuleTest, TheGameLooksBesideItselfFirst) {
    const std::vector<fs::path> candidates = VideoCodecModule::DefaultCandidates();
    ASSERT_GE(candidates.size(), 2u);
    // The link names the running executable, here the test binary, so the expected folder follows
    // the process and not the working directory.
    EXPECT_EQ(candidates[0],
              fs::read_symlink("/proc/self/exe").parent_path() / VideoCodecModule::FileName());
    for (size_t i = 1; i < candidates.size(); ++i) {
        EXPECT_EQ(candidates[i].filename(), VideoCodecModule::FileName());
        EXPECT_EQ(candidates[i].parent_path().filename(), "orbitune") << candidates[i];
    }
}

// The libraries a headless start initialises, from the dynamic loader's own account.
std::vector<std::string> LibrariesAtStart(const std::string& arguments) {
    const fs::path data = TestFolder("video-module-start");
    // The variable is set for this one command only. The loader writes its account to stderr, so
    // 2>&1 is what brings it into the pipe.
    const std::string command = "LD_DEBUG=libs " + std::string(ORBITUNE_EXE) +
                                " --headless --frames 1 --data-dir " + data.string() + " " +
                                arguments + " 2>&1";
    // pclose runs when the pointer goes out of scope. After a failed popen the pointer is null, no
    // deleter runs and the list stays empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> libraries;
    const std::regex init(R"(calling init: (\S+))");
    std::array<char, 4096> line{};
    while (pipe && fgets(line.data(), line.size(), pipe.get())) {
        std::cmatch match;
        if (std::regex_search(line.data(), match, init)) {
            libraries.push_back(match[1]);
        }
    }
    fs::remove_all(data);
    return libraries;
}

TEST(VideoCodecModuleTest, AStartThatPreparesNoVideoLoadsNoFfmpegAndNoAudioAnalysis) {
    // The house ads' interstitials are what prepares videos at start.
    const std::vector<std::string> libraries =
        LibrariesAtStart("--set 'houseAds.interstitials=[]'");
    // An empty list would pass the loop below without checking anything.
    ASSERT_GT(libraries.size(), 10u) << "the dynamic loader said nothing";
    for (const std::string& library : libraries) {
        EXPECT_THAT(library, ::testing::Not(HasSubstr("libav"))) << library;
        // This prefix covers FFmpeg's libswscale and libswresample, which "libav" does not match.
        EXPECT_THAT(library, ::testing::Not(HasSubstr("libsw"))) << library;
        EXPECT_THAT(library, ::testing::Not(HasSubstr("aubio"))) << library;
        EXPECT_THAT(library, ::testing::Not(HasSubstr(VideoCodecModule::FileName()))) << library;
    }
}

}  // namespace
}  // namespace orbitune
