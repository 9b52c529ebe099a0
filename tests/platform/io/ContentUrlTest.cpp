/*
 * Checks how a link found in content is joined to a content base, and which links are refused
 * before anything is fetched. The first test walks a table of base, link and expected address,
 * where a null expectation means the resolver must return an empty optional. The second captures
 * the log to show which refusals leave a message. The third covers the two helpers beside the
 * resolver: recognising an absolute address by its scheme, and turning a folder path into a file
 * address that can serve as a base.
 */
#include "platform/Log.h"
#include "platform/io/ContentUrl.h"

#include <gtest/gtest.h>

using namespace orbitune;

TEST(ContentUrlTest, LinksResolveAgainstTheBase) {
    struct Case {
        const char* base;
        const char* link;
        const char* expected;  // nullptr: refused
    };
    // Several rows sit right at a boundary. The folder /opt/contented begins with the same letters
    // as /opt/content, so a prefix compare that ignored the closing slash would let it in.
    // Percent-encoded dots and slashes count as real ones, so %2e%2e climbs just as .. does.
    const Case cases[] = {
        // Absolute web links stand as they are, whatever the base.
        {"http://127.0.0.1:8765/", "https://cdn.example.com/a.mp3",
         "https://cdn.example.com/a.mp3"},
        {"http://h/", "HTTP://h/x", "HTTP://h/x"},
        // A local file only inside a local base, never climbing out of it.
        {"file:///opt/content/", "file:///opt/content/songs/a.mp3",
         "file:///opt/content/songs/a.mp3"},
        {"file:///opt/content", "file:///opt/content/a/../b.png", "file:///opt/content/b.png"},
        {"file:///opt/content/", "file:///opt/content/../secret", nullptr},
        {"file:///opt/content/", "file:///opt/content/%2e%2e/secret", nullptr},
        {"file:///opt/content/", "file:///opt/contented/x", nullptr},
        {"file:///opt/content/", "file:///etc/passwd", nullptr},
        {"file:///opt/content/", "FILE:///etc/passwd", nullptr},
        {"http://127.0.0.1:8765/", "file:///etc/passwd", nullptr},
        {"https://h/db/", "file:///dev/zero", nullptr},
        {"", "file:///opt/songs/a.mp3", nullptr},
        // Other schemes name nothing the game fetches.
        {"https://h/db/", "ftp://h/a.mp3", nullptr},
        {"https://h/db/", "javascript:alert(1)", nullptr},
        // Relative links join the base as a folder.
        {"http://127.0.0.1:8765/", "songs/a.mp3", "http://127.0.0.1:8765/songs/a.mp3"},
        {"http://127.0.0.1:8765", "songs/a.mp3", "http://127.0.0.1:8765/songs/a.mp3"},
        {"file:///work/content/", "DiskData.json", "file:///work/content/DiskData.json"},
        {"https://h/db/", "./a//b/./c.png", "https://h/db/a/b/c.png"},
        {"https://h/db/", "a/../b.png", "https://h/db/b.png"},
        {"https://h/db/", "songs/My Song.mp3", "https://h/db/songs/My%20Song.mp3"},
        {"https://h/db/", "feed.json?x=1/../2#top", "https://h/db/feed.json?x=1/../2#top"},
        {"https://h/db/", "pictures/", "https://h/db/pictures/"},
        {"https://h/db/", "ab:c", nullptr},            // has a scheme, so absolute
        {"https://h/db/", "a:b", "https://h/db/a:b"},  // one letter is no scheme
        // Links that would leave the base are refused.
        {"https://h/db/", "../secret.json", nullptr},
        {"https://h/db/", "a/../../secret.json", nullptr},
        {"https://h/db/", "a//../../x", nullptr},
        {"https://h/db/", "%2e%2E/secret.json", nullptr},
        {"https://h/db/", "..%2fsecret.json", nullptr},
        {"https://h/db/", "/etc/passwd", nullptr},
        {"https://h/db/", "//other.host/x", nullptr},
        {"https://h/db/", "a\\..\\..\\x", nullptr},
        {"", "songs/a.mp3", nullptr},
        // Nothing to fetch.
        {"https://h/db/", "", nullptr},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same assertions.
        SCOPED_TRACE(std::string(c.base) + " + " + c.link);
        auto resolved = ResolveContentUrl(c.base, c.link);
        if (c.expected) {
            // Must be an ASSERT: the next line dereferences the optional, which is undefined when
            // it is empty. A failure here also ends the test, so later rows do not run.
            ASSERT_TRUE(resolved.has_value());
            EXPECT_EQ(*resolved, c.expected);
        } else {
            EXPECT_FALSE(resolved.has_value());
        }
    }
}

TEST(ContentUrlTest, RefusalsAreLogged) {
    LogCapture log;
    EXPECT_FALSE(ResolveContentUrl("https://h/db/", "../x.json"));
    EXPECT_FALSE(ResolveContentUrl("https://h/db/", ""));
    // The whole list is compared, so this also proves that the empty link is refused without a log
    // line.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Content link \"../x.json\" climbs out of the content base; not "
                               "fetched"}));
}

TEST(ContentUrlTest, SchemesAndLocalFolders) {
    EXPECT_TRUE(IsAbsoluteUrl("https://x"));
    EXPECT_TRUE(IsAbsoluteUrl("file:///x"));
    EXPECT_TRUE(IsAbsoluteUrl("svn+ssh://x"));
    // A drive letter looks like a scheme, but one letter is not enough to be one.
    EXPECT_FALSE(IsAbsoluteUrl("C:/songs/a.mp3"));
    // The colon comes after a slash, so it belongs to the path.
    EXPECT_FALSE(IsAbsoluteUrl("songs/a:b.mp3"));
    // A scheme has to start with a letter.
    EXPECT_FALSE(IsAbsoluteUrl("1http://x"));

    EXPECT_EQ(FileUrlForFolder("/work/main/assets/content"), "file:///work/main/assets/content/");
    // The space becomes %20, the single dot is dropped and x/../ cancels itself, which leaves
    // /tmp/my%20songs/. The closing slash is there whether or not the input had one.
    EXPECT_EQ(FileUrlForFolder("/tmp/my songs/./x/../"), "file:///tmp/my%20songs/");
}
