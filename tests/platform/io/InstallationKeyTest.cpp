/*
 * Exercises the installation key against a real file in a folder named after the process id, so
 * parallel test processes do not share it. A first load makes the key, later loads must return it
 * or replace it, and the signatures and player ids of those loads are compared. The text helpers
 * are tested without any file.
 */
#include "platform/io/InstallationKey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace orbitune {
namespace {

namespace fs = std::filesystem;

class InstallationKeyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orbitune-key-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        file = dir / "installation.key";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Both messages are emptied first, so text left by an earlier load in the same test cannot
    // satisfy a later check.
    std::optional<InstallationKey> Load() {
        error.clear();
        warning.clear();
        return InstallationKey::LoadOrCreate(file, error, warning);
    }

    fs::path dir;
    fs::path file;
    std::string error;
    std::string warning;
};

TEST_F(InstallationKeyTest, MadeOnceKeptOwnerOnlyAndTheSameAtTheNextLaunch) {
    std::optional<InstallationKey> first = Load();
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(warning, "");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask keeps the nine permission bits, since st_mode also carries the file type.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    EXPECT_EQ(first->PlayerId(), InstallationKey::PlayerIdFor(first->PublicKey()));
    EXPECT_EQ(first->PlayerId().size(), 32u);

    std::optional<InstallationKey> again = Load();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->PlayerId(), first->PlayerId());

    const std::string signature = again->Sign("a body");
    EXPECT_TRUE(InstallationKey::Verify("a body", signature, first->PublicKey()));
    EXPECT_FALSE(InstallationKey::Verify("a bodY", signature, first->PublicKey()));
    EXPECT_FALSE(InstallationKey::Verify("a body", signature.substr(1), first->PublicKey()));
}

TEST_F(InstallationKeyTest, ADamagedFileIsKeptAsideAndOthersLoseTheirReadRight) {
    ASSERT_TRUE(Load());
    ::chmod(file.c_str(), 0644);
    std::optional<InstallationKey> loosened = Load();
    ASSERT_TRUE(loosened);
    EXPECT_NE(warning.find("could be read by others"), std::string::npos) << warning;
    struct stat info {};
    ::stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600);

    // The space and '!' are outside the Base64 alphabet, so the second line cannot be decoded.
    std::ofstream(file, std::ios::trunc) << "orbitune-installation-key 1\nnot base64!\n";
    std::optional<InstallationKey> fresh = Load();
    ASSERT_TRUE(fresh) << error;
    EXPECT_NE(warning.find("is damaged"), std::string::npos) << warning;
    EXPECT_NE(fresh->PlayerId(), loosened->PlayerId());
    EXPECT_TRUE(fs::exists(file.string() + ".damaged"));
}

TEST(InstallationKeyText, Base64RoundTripsAndRefusesWhatIsNot) {
    // The length is given because the bytes begin with a zero, where a plain C string would end:
    // four escapes and four characters make 8.
    const std::string bytes("\x00\x01\xfe\xff xyz", 8);
    EXPECT_EQ(InstallationKey::FromBase64(InstallationKey::ToBase64(bytes)), bytes);
    EXPECT_FALSE(InstallationKey::FromBase64("abc$"));
    // QUJD alone is valid Base64 for ABC, so the newline is what gets it refused.
    EXPECT_FALSE(InstallationKey::FromBase64("QUJD\n"));
    EXPECT_EQ(InstallationKey::RandomHex(16).size(), 32u);
    EXPECT_NE(InstallationKey::RandomHex(16), InstallationKey::RandomHex(16));
}

}  // namespace
}  // namespace orbitune
