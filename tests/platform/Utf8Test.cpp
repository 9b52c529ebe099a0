/*
 * Checks that Utf8::Repaired replaces malformed bytes and keeps well-formed text, and that
 * Utf8::IsValid agrees with it.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace orbitune {
namespace {

TEST(Utf8, EveryByteThatStartsNoWellFormedSequenceIsReplaced) {
    // U+FFFD in UTF-8. One stands for each bad byte, so a three-byte surrogate gives three.
    const std::string R = "\xef\xbf\xbd";
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"Ünïcødé 歌 🎵", "Ünïcødé 歌 🎵"},
        {"caf\xe9", "caf" + R},               // Latin-1
        {"\xc0\xaf", R + R},                  // overlong '/'
        {"\xe0\x80\xaf", R + R + R},          // overlong, three bytes
        {"\xed\xa0\x80", R + R + R},          // a surrogate
        {"\xf4\x90\x80\x80", R + R + R + R},  // past U+10FFFF
        {"cut \xe6\xad", "cut " + R + R},     // a sequence cut short
        {"\x80 alone", R + " alone"},         // a continuation byte alone
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
    };
    for (const auto& [text, repaired] : cases) {
        EXPECT_EQ(Utf8::Repaired(text), repaired) << text;
        // Text counts as valid exactly when repairing it changes nothing.
        EXPECT_EQ(Utf8::IsValid(text), text == repaired) << text;
        EXPECT_TRUE(Utf8::IsValid(Utf8::Repaired(text))) << text;
    }
}

}  // namespace
}  // namespace orbitune
