/*
 * Runs the preferences store against real SQLite files and checks what reaches the disk, what
 * waits, and what is logged when a write or an open fails. Tests change values, hand them over
 * with CommitFrame, and use WaitForWrites to learn whether they went in; a reopened store or a
 * second SQLite connection then shows what the file holds. Helpers build damaged files, run code
 * under another user, mount a tiny disk and kill a child process in the middle of its writes. Each
 * test works in its own temporary folder, which is removed at the end.
 */
#include "platform/io/PlayerPrefs.h"

#include "platform/Log.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <thread>

namespace orbitune {
namespace {

namespace fs = std::filesystem;

// Owns a folder with a unique name for as long as the object lives. Stores opened inside it should
// be declared later, so that they close before the folder is removed.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "orbitune-prefs-XXXXXX").string();
        // mkdtemp writes the chosen letters over the X characters in place, so it needs a writable
        // buffer rather than a literal.
        _path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of a destructor.
        fs::remove_all(_path, ec);
    }
    const fs::path& path() const { return _path; }

  private:
    fs::path _path;
};

// A second connection to the store file, as another process would see it.
class RawConnection {
  public:
    explicit RawConnection(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &_db), SQLITE_OK);
    }
    ~RawConnection() { sqlite3_close(_db); }
    int Execute(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr); }
    // Gives the first column of the first row as text. A statement that does not compile, a result
    // without rows and a NULL all come back as an empty string, so a caller cannot tell them
    // apart. Numbers are converted to text by SQLite.
    std::string Text(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        std::string result;
        if (sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0)) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        // Finalizing is needed on every path, as a statement left open would make sqlite3_close
        // refuse to close the connection. A null statement, left by a failed prepare, is a
        // harmless no-op here.
        sqlite3_finalize(statement);
        return result;
    }

  private:
    sqlite3* _db = nullptr;
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<fs::path> FilesWithPrefix(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            found.push_back(entry.path());
        }
    }
    // Directory order is unspecified. Sorting puts a bare name ahead of the same name with -shm or
    // -wal added, so element 0 is the main file of a set that was moved aside together.
    std::sort(found.begin(), found.end());
    return found;
}

bool HasErrorMentioning(const LogCapture& log, const std::string& text) {
    for (const LogEntry& entry : log.Entries()) {
        if (entry.level == LogLevel::Error && entry.message.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int ErrorCount(const LogCapture& log) {
    int count = 0;
    for (const LogEntry& entry : log.Entries()) {
        count += entry.level == LogLevel::Error ? 1 : 0;
    }
    return count;
}

class PlayerPrefsTest : public ::testing::Test {
  protected:
    // Neither folder exists when a test starts, so opening a store here also makes it create the
    // missing parents. A raw connection to this path works only after that.
    fs::path file() const { return dir.path() / "nested" / "data" / "prefs.sqlite3"; }

    TempDir dir;
};

TEST_F(PlayerPrefsTest, FreshStoreCreatesItsFileInWalModeAndReadsDefaults) {
    LogCapture log;
    PlayerPrefs prefs(file().string());

    EXPECT_TRUE(prefs.isPersistent());
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_FALSE(prefs.HasKey("Diamond"));
    EXPECT_EQ(prefs.GetInt("Diamond"), 0);
    EXPECT_EQ(prefs.GetInt("FinishCount", 1), 1);
    EXPECT_EQ(prefs.GetFloat("Volume", 0.5f), 0.5f);
    EXPECT_EQ(prefs.GetString("IsReviewGiven"), "");
    EXPECT_EQ(prefs.GetString("IsReviewGiven", "no"), "no");
    EXPECT_EQ(ErrorCount(log), 0);

    // WAL mode is recorded in the database file itself, so a separate connection can confirm it.
    RawConnection raw(file());
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
}

TEST_F(PlayerPrefsTest, ValuesSurviveReopen) {
    const std::string awkwardKey = "'; DROP TABLE prefs; --";
    {
        PlayerPrefs prefs(file().string());
        prefs.SetInt("Diamond", 350);
        prefs.SetInt("ColorSetIndex", -1);
        prefs.SetInt("Low", std::numeric_limits<int32_t>::min());
        prefs.SetInt("High", std::numeric_limits<int32_t>::max());
        prefs.SetFloat("Volume", 0.1f);
        prefs.SetString("IsReviewGiven", "no");
        prefs.SetString("Empty", "");
        // The length is explicit because of the zero byte after the first letter: 4 bytes up to
        // the quote, 8 for the quoted word, a space and a two-byte letter make 15. The key holds
        // quotes and a semicolon, which would change any SQL text it was pasted into.
        prefs.SetString(awkwardKey, std::string("a\0b \"quoted\" \xC3\xA9", 15));
        prefs.CommitFrame();
        prefs.SetInt("Diamond", 250);  // left for Close() to commit
    }
    // The first store has been destroyed by now, so these values can come only from the file.
    PlayerPrefs prefs(file().string());
    EXPECT_EQ(prefs.GetInt("Diamond"), 250);
    EXPECT_EQ(prefs.GetInt("ColorSetIndex"), -1);
    EXPECT_EQ(prefs.GetInt("Low"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(prefs.GetInt("High"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(prefs.GetFloat("Volume"), 0.1f);
    EXPECT_EQ(prefs.GetString("IsReviewGiven"), "no");
    EXPECT_TRUE(prefs.HasKey("Empty"));
    EXPECT_EQ(prefs.GetString("Empty", "x"), "");
    EXPECT_EQ(prefs.GetString(awkwardKey), std::string("a\0b \"quoted\" \xC3\xA9", 15));
}

TEST_F(PlayerPrefsTest, AWriteReplacesTheKindOfAKey) {
    {
        PlayerPrefs prefs(file().string());
        prefs.SetInt("IsFirstTime", 1);
        prefs.CommitFrame();
        // The integer is already committed, so this has to replace a stored row and not just a
        // waiting change.
        prefs.SetString("IsFirstTime", "true");
        // Reading a key as another kind gives the caller's default, not a conversion. The default
        // 7 differs from both the old value 1 and the usual 0, so neither can pass for it.
        EXPECT_EQ(prefs.GetInt("IsFirstTime", 7), 7);
        EXPECT_EQ(prefs.GetString("IsFirstTime"), "true");
        prefs.SetString("Music", "1");
        prefs.SetInt("Music", 1);  // same text, other kind: still a change
    }
    PlayerPrefs prefs(file().string());
    EXPECT_TRUE(prefs.HasKey("IsFirstTime"));
    EXPECT_EQ(prefs.GetInt("IsFirstTime", 7), 7);
    EXPECT_EQ(prefs.GetFloat("IsFirstTime", 2.0f), 2.0f);
    EXPECT_EQ(prefs.GetString("IsFirstTime"), "true");
    EXPECT_EQ(prefs.GetInt("Music"), 1);
    EXPECT_EQ(prefs.GetString("Music", "none"), "none");
}

TEST_F(PlayerPrefsTest, DeletedKeysStayDeleted) {
    {
        PlayerPrefs prefs(file().string());
        prefs.SetInt("ColorSetIndex", -1);
        prefs.SetInt("temp", 3);
        prefs.CommitFrame();
        // The key was committed in the frame before, so the delete must reach the file as well as
        // the values in memory. The destructor is left to write it.
        prefs.DeleteKey("ColorSetIndex");
        EXPECT_FALSE(prefs.HasKey("ColorSetIndex"));
        EXPECT_EQ(prefs.GetInt("ColorSetIndex"), 0);
        prefs.SetInt("Fleeting", 5);  // written and deleted in one frame: never stored
        prefs.DeleteKey("Fleeting");
    }
    PlayerPrefs prefs(file().string());
    EXPECT_FALSE(prefs.HasKey("ColorSetIndex"));
    EXPECT_EQ(prefs.GetInt("ColorSetIndex"), 0);
    EXPECT_FALSE(prefs.HasKey("Fleeting"));
    EXPECT_EQ(prefs.GetInt("temp"), 3);
}

TEST_F(PlayerPrefsTest, OneFrameIsOneTransactionAndUnchangedFramesRunNoSql) {
    PlayerPrefs prefs(file().string());
    prefs.SetInt("51", 1);
    prefs.SetInt("Diamond", 100);
    prefs.SetString("IsReviewGiven", "no");
    prefs.CommitFrame();
    ASSERT_TRUE(prefs.WaitForWrites());
    // Three keys changed in one frame, yet the count is 1, because a frame goes in as a single
    // transaction.
    EXPECT_EQ(prefs.commitCount(), 1);

    RawConnection observer(file());
    const std::string version = observer.Text("PRAGMA data_version");

    prefs.CommitFrame();                     // nothing written
    prefs.SetInt("Diamond", 100);            // the stored value again
    prefs.SetString("IsReviewGiven", "no");  // likewise
    prefs.CommitFrame();
    prefs.SetInt("51", 0);  // changed and changed back within the frame
    prefs.SetInt("51", 1);
    // Removing a key that was never there must not count as a change either.
    prefs.DeleteKey("Absent");
    prefs.CommitFrame();
    EXPECT_TRUE(prefs.WaitForWrites());
    EXPECT_EQ(prefs.commitCount(), 1);
    EXPECT_EQ(prefs.pendingChanges(), 0u);
    EXPECT_EQ(observer.Text("PRAGMA data_version"), version);

    // A real change moves both the count and the version, which shows that the unchanged readings
    // above were not just a blind observer.
    prefs.SetInt("Diamond", 101);
    prefs.CommitFrame();
    ASSERT_TRUE(prefs.WaitForWrites());
    EXPECT_EQ(prefs.commitCount(), 2);
    EXPECT_NE(observer.Text("PRAGMA data_version"), version);
}

TEST_F(PlayerPrefsTest, FailedCommitIsLoggedOnceAndRetriedUntilItGoesIn) {
    PlayerPrefs prefs(file().string());
    RawConnection other(file());
    ASSERT_EQ(other.Execute("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock

    // Capturing starts after both connections are open, so the error count below covers the
    // failing commits alone.
    LogCapture log;
    prefs.SetInt("51", 1);
    prefs.SetInt("Diamond", 900);
    prefs.CommitFrame();
    EXPECT_FALSE(prefs.WaitForWrites());
    // No value changed since the last frame, but the two waiting changes are tried again. The
    // second failure adds no log line, which is why the error count stays at 1.
    prefs.CommitFrame();
    EXPECT_FALSE(prefs.WaitForWrites());
    EXPECT_EQ(prefs.commitCount(), 0);
    EXPECT_EQ(prefs.pendingChanges(), 2u);
    EXPECT_EQ(prefs.GetInt("Diamond"), 900);  // the game sees its writes meanwhile
    EXPECT_TRUE(HasErrorMentioning(log, file().string()));
    EXPECT_EQ(ErrorCount(log), 1);

    ASSERT_EQ(other.Execute("ROLLBACK"), SQLITE_OK);
    // An empty frame is enough to get the waiting changes written, and both keys go in as the one
    // frame they were set in.
    prefs.CommitFrame();
    EXPECT_TRUE(prefs.WaitForWrites());
    EXPECT_EQ(prefs.commitCount(), 1);
    EXPECT_EQ(prefs.pendingChanges(), 0u);
    // Read through the other connection, so the values come from the file and not from the store's
    // memory.
    EXPECT_EQ(other.Text("SELECT value FROM prefs WHERE key = 'Diamond'"), "900");
    EXPECT_EQ(other.Text("SELECT value FROM prefs WHERE key = '51'"), "1");
}

TEST_F(PlayerPrefsTest, RefusesWhatCannotBeStored) {
    LogCapture log;
    PlayerPrefs prefs(file().string());
    prefs.SetInt("", 1);
    prefs.SetFloat("Volume", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(prefs.HasKey(""));
    EXPECT_FALSE(prefs.HasKey("Volume"));
    EXPECT_EQ(prefs.pendingChanges(), 0u);
    // Counts entries of any level: one for the empty key and one for the NaN.
    EXPECT_EQ(log.Entries().size(), 2u);
}

// One way for a store file to be unusable. The function gets a path in an existing folder and
// leaves the file there, with side files if the case needs them.
struct BrokenFile {
    const char* name;
    void (*make)(const fs::path& file);
    const char* reason;  // part of the logged line
};

void MakeGarbage(const fs::path& file) {
    std::string bytes(4096, '\0');
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    WriteFile(file, bytes);
    // SQLite finds these side files by name, so they would be taken for the new store's own if
    // they stayed behind when the main file moves.
    WriteFile(file.string() + "-wal", "stale wal");
    WriteFile(file.string() + "-shm", "stale shm");
}

void MakeShortGarbage(const fs::path& file) {
    // These 14 bytes are shorter than the 100-byte header of an SQLite file.
    WriteFile(file, "not a database");
}

void MakeForeignDatabase(const fs::path& file) {
    // The result is a sound SQLite file, so only its contents can show that it belongs to
    // something else.
    RawConnection raw(file);
    raw.Execute(
        "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES "
        "('a', 1)");
}

void MakeNewerVersion(const fs::path& file) {
    { PlayerPrefs prefs(file.string()); }
    // The store was made and closed first, so the version number is the only thing that differs
    // from a usable file.
    RawConnection raw(file);
    raw.Execute("PRAGMA user_version = 2");
}

void MakeDamagedPages(const fs::path& file) {
    {
        PlayerPrefs prefs(file.string());
        // 400 values of 64 characters are 25600 bytes before any overhead, which is more than the
        // four pages of 4096 bytes asked for below.
        for (int i = 0; i < 400; ++i) {
            prefs.SetString("Key" + std::to_string(i), std::string(64, 'x'));
        }
    }
    // The store is closed by its scope before the file is read, so that the rows are in the main
    // file and no longer in the WAL.
    std::string bytes = ReadFile(file);
    // A fatal assertion needs a function returning void, and it leaves only this helper: the
    // calling test goes on.
    ASSERT_GT(bytes.size(), 4u * 4096u);
    // Every seventh byte from offset 4112 up to 12288 is overwritten, which lies in the second and
    // third page. The first page, with the file header, stays whole, so the file still looks like
    // a database and the damage shows only when its contents are read.
    for (size_t i = 4096 + 16; i < 3 * 4096; i += 7) {
        bytes[i] = static_cast<char>(0xA5);
    }
    WriteFile(file, bytes);
}

TEST_F(PlayerPrefsTest, UnusableFilesAreMovedAsideAndAFreshStoreOpens) {
    const BrokenFile cases[] = {
        {"garbage", MakeGarbage, "not a database"},
        {"short garbage", MakeShortGarbage, "not a database"},
        {"foreign database", MakeForeignDatabase, "not a preferences store of this game"},
        {"newer version", MakeNewerVersion, "unsupported store version 2"},
        {"damaged pages", MakeDamagedPages, ""},
    };
    for (const BrokenFile& broken : cases) {
        SCOPED_TRACE(broken.name);
        // A new folder for each case keeps the files moved aside in one case out of the next one's
        // listing.
        TempDir here;
        const fs::path path = here.path() / "prefs.sqlite3";
        broken.make(path);
        // The bytes are taken before the store touches the path, for comparison with the file that
        // was moved.
        const std::string original = ReadFile(path);
        const bool hadWal = fs::exists(path.string() + "-wal");

        LogCapture log;
        {
            PlayerPrefs prefs(path.string());
            EXPECT_TRUE(prefs.isPersistent());
            // The damaged-pages case did store Key1, so this shows that the replacement starts
            // empty and does not salvage rows.
            EXPECT_FALSE(prefs.HasKey("Key1"));
            prefs.SetInt("Diamond", 40);
        }
        EXPECT_TRUE(HasErrorMentioning(log, path.string()));
        EXPECT_TRUE(HasErrorMentioning(log, broken.reason));
        EXPECT_TRUE(HasErrorMentioning(log, "moved it to"));

        std::vector<fs::path> aside = FilesWithPrefix(here.path(), "prefs.sqlite3.corrupt-");
        ASSERT_FALSE(aside.empty());
        // Comparing inside EXPECT_TRUE keeps kilobytes of binary data out of the failure message.
        EXPECT_TRUE(ReadFile(aside[0]) == original);
        if (hadWal) {  // the -shm index is rebuilt by SQLite and moves along as it is
            // The main file, its -wal and its -shm.
            EXPECT_EQ(aside.size(), 3u);
            EXPECT_EQ(ReadFile(aside[0].string() + "-wal"), "stale wal");
            EXPECT_TRUE(fs::exists(aside[0].string() + "-shm"));
        }
        // A WAL belonging to the new store would be fine here; only the old contents must not be
        // left at this name.
        EXPECT_FALSE(fs::exists(path.string() + "-wal") &&
                     ReadFile(path.string() + "-wal") == "stale wal");

        LogCapture again;
        PlayerPrefs reopened(path.string());
        EXPECT_EQ(reopened.GetInt("Diamond"), 40);
        EXPECT_EQ(ErrorCount(again), 0);
    }
}

TEST_F(PlayerPrefsTest, AsideNamesNeverOverwriteEarlierOnes) {
    const fs::path path = dir.path() / "prefs.sqlite3";
    LogCapture log;
    // The rounds follow each other at once, so a name taken from the clock alone could repeat.
    // Each round overwrites the fresh store of the round before with garbage, and all three moved
    // files must remain.
    for (int i = 0; i < 3; ++i) {
        MakeShortGarbage(path);
        PlayerPrefs prefs(path.string());
        EXPECT_TRUE(prefs.isPersistent());
    }
    EXPECT_EQ(FilesWithPrefix(dir.path(), "prefs.sqlite3.corrupt-").size(), 3u);
}

TEST_F(PlayerPrefsTest, EmptyFileIsAFreshStore) {
    // The folders are made by hand because the file has to exist before the store opens.
    fs::create_directories(file().parent_path());
    WriteFile(file(), "");
    LogCapture log;
    {
        PlayerPrefs prefs(file().string());
        EXPECT_TRUE(prefs.isPersistent());
        prefs.SetInt("Music", 0);
    }
    EXPECT_EQ(ErrorCount(log), 0);
    EXPECT_TRUE(FilesWithPrefix(file().parent_path(), "prefs.sqlite3.corrupt-").empty());
    EXPECT_TRUE(PlayerPrefs(file().string()).HasKey("Music"));
}

TEST_F(PlayerPrefsTest, UnreadableRowsAreSkippedAndTheRestLoads) {
    { PlayerPrefs(file().string()).SetInt("Diamond", 5); }
    {
        RawConnection raw(file());
        // 9000000000 does not fit an int32_t, whose largest value is 2147483647, so the row must
        // be dropped rather than cut down to a wrong number.
        raw.Execute("INSERT INTO prefs VALUES ('Huge', 0, 9000000000), ('Odd', 2, 17)");
    }
    LogCapture log;
    PlayerPrefs prefs(file().string());
    EXPECT_EQ(prefs.GetInt("Diamond"), 5);
    EXPECT_FALSE(prefs.HasKey("Huge"));
    EXPECT_FALSE(prefs.HasKey("Odd"));
    // Skipped rows are reported below error level, so the log has a line about the store while the
    // error count stays 0.
    EXPECT_TRUE(log.ContainsPrefix("Preferences store "));
    EXPECT_EQ(ErrorCount(log), 0);
}

// A data folder that cannot be made (a file is where it should be) is like one that cannot be
// written: the game plays on, the player's changes wait and are told as unsaved, and they
// go in once the folder can be made. Without any file the values live in memory, and that
// is told too.
TEST_F(PlayerPrefsTest, AFolderThatCannotBeMadeKeepsTheChangesUntilItCanBe) {
    // A regular file in the middle of the path stops the creation of folders even for root, which
    // permissions would not do.
    const fs::path blocker = dir.path() / "file";
    WriteFile(blocker, "a file where a directory should be");
    const fs::path path = blocker / "orbitune" / "prefs.sqlite3";

    LogCapture log;
    PlayerPrefs prefs(path.string());
    EXPECT_FALSE(prefs.isPersistent());
    EXPECT_TRUE(HasErrorMentioning(log, path.string()));
    EXPECT_TRUE(HasErrorMentioning(log, "cannot create " + blocker.string()));
    EXPECT_EQ(prefs.unsavedCause(), "") << "nothing written yet";

    prefs.SetInt("Diamond", 30);
    prefs.CommitFrame();
    EXPECT_FALSE(prefs.WaitForWrites());
    EXPECT_EQ(prefs.GetInt("Diamond"), 30);
    EXPECT_EQ(prefs.pendingChanges(), 1u);
    EXPECT_NE(prefs.unsavedCause().find("cannot create " + blocker.string()), std::string::npos)
        << prefs.unsavedCause();
    // Zero means that nothing is unsaved. Otherwise the number grows when a later frame with
    // changes fails too, so a caller can tell new losses from one already told.
    const std::uint64_t first = prefs.newestUnsavedFrame();
    EXPECT_GT(first, 0u);
    prefs.SetInt("Diamond", 40);
    prefs.CommitFrame();
    EXPECT_GT(prefs.newestUnsavedFrame(), first) << "something new could not be saved";
    EXPECT_EQ(ReadFile(blocker), "a file where a directory should be");

    // No CommitFrame follows: waiting alone is enough to make the folder, open the file and write
    // both frames.
    fs::remove(blocker);
    EXPECT_TRUE(prefs.WaitForWrites());
    EXPECT_EQ(prefs.unsavedCause(), "");
    EXPECT_EQ(prefs.newestUnsavedFrame(), 0u);
    EXPECT_TRUE(prefs.isPersistent());
    // Closed before the next line opens a second store on the same file.
    prefs.Close();
    EXPECT_EQ(PlayerPrefs(path.string()).GetInt("Diamond"), 40);

    PlayerPrefs memory("");
    EXPECT_FALSE(memory.isPersistent());
    memory.SetInt("Diamond", 5);
    memory.CommitFrame();
    EXPECT_EQ(memory.GetInt("Diamond"), 5);
    // In memory there is no file to retry, so nothing counts as pending, while the unsaved frame
    // number still tells that the value is not on disk.
    EXPECT_EQ(memory.pendingChanges(), 0u);
    EXPECT_FALSE(memory.unsavedCause().empty());
    EXPECT_GT(memory.newestUnsavedFrame(), 0u);
}

// Runs `body` in a child process as an ordinary user (root ignores file permissions), in
// a folder that user owns; the child's failures come back as text.
std::string RunAsOrdinaryUser(const fs::path& dir, const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return "no pipe";
    }
    // The child works on a copy of the parent's memory, so a failed expectation recorded there
    // would never reach the parent's test result. That is why the body returns its failure as text
    // through the pipe.
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string failure;
        if (getuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr) {
                failure = "there is no user nobody";
            } else {
                for (const auto& entry : fs::recursive_directory_iterator(dir)) {
                    // Ownership is handed over while the child is still root, as it may no longer
                    // do so after the switch. The listing does not include the folder itself, so
                    // that follows separately.
                    chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
                }
                chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid);
                // The group goes first: once the user id has been given up, the process has no
                // right left to change its group.
                if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) {
                    failure = "cannot become nobody";
                }
            }
        }
        if (failure.empty()) {
            failure = body();
        }
        [[maybe_unused]] ssize_t written = write(pipeEnds[1], failure.data(), failure.size());
        // _exit skips destructors, exit handlers and the flushing of buffers copied by fork. A
        // normal return would run on into the parent's test and remove its temporary folder.
        _exit(0);
    }
    // The parent's copy of the write end must be closed, or read would wait forever for an end of
    // file even after the child is gone.
    close(pipeEnds[1]);
    std::string failure;
    char buffer[512];
    // The pipe is drained before waitpid, because a child with more text than the pipe holds would
    // block in write and never exit.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        failure.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // True when a signal ended the child, in which case an empty text would otherwise pass for
    // success.
    if (!WIFEXITED(status)) {
        failure += " (the child did not exit)";
    }
    return failure;
}

// Runs frames until the store has written everything, or gives up after 20 s.
bool CommitUntilSaved(PlayerPrefs& prefs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        prefs.CommitFrame();
        // The short wait lets the loop hand over a frame again and again: with full waits, 20 s at
        // 100 ms each is about 200 tries.
        if (prefs.WaitForWrites(std::chrono::milliseconds(100))) {
            return true;
        }
    }
    return false;
}

TEST_F(PlayerPrefsTest, AStoreThatCannotBeWrittenIsReadAndSavedOnceItCanBe) {
    struct Case {
        const char* name;
        mode_t dirMode;
        mode_t fileMode;
        bool leaveWal;  // a crash left the WAL and its index behind
    };
    const Case cases[] = {
        {"read-only folder", 0555, 0644, false},
        {"read-only file", 0755, 0444, false},
        {"read-only folder and file", 0555, 0444, false},
        {"read-only folder and file after a crash", 0555, 0444, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir here;
        const fs::path path = here.path() / "prefs.sqlite3";
        {
            PlayerPrefs prefs(path.string());
            prefs.SetInt("Diamond", 300);
            prefs.SetInt("51", 1);
            prefs.CommitFrame();
            ASSERT_TRUE(prefs.WaitForWrites());
            // This must happen while the store is still open, since SQLite empties and removes the
            // WAL when the last connection closes cleanly.
            if (c.leaveWal) {
                // Copy the live files as a killed process would leave them.
                fs::copy_file(path, here.path() / "crash.sqlite3");
                fs::copy_file(path.string() + "-wal", here.path() / "crash.sqlite3-wal");
                fs::copy_file(path.string() + "-shm", here.path() / "crash.sqlite3-shm");
            }
        }
        const fs::path used = c.leaveWal ? here.path() / "crash.sqlite3" : path;
        fs::permissions(here.path(), fs::perms::all);
        std::string failure = RunAsOrdinaryUser(here.path(), [&]() -> std::string {
            // The modes are set in the child because it owns the files after the handover, and
            // only an owner or root may change them back later.
            chmod(used.c_str(), c.fileMode);
            chmod(here.path().c_str(), c.dirMode);
            LogCapture log;
            PlayerPrefs prefs(used.string());
            if (prefs.GetInt("Diamond") != 300 || prefs.GetInt("51") != 1) {
                return "the stored values were not read: Diamond " +
                       std::to_string(prefs.GetInt("Diamond"));
            }
            // Opening reports the trouble at once, but a player who has changed nothing has
            // nothing unsaved.
            if (!HasErrorMentioning(log, used.string()) || !prefs.unsavedCause().empty()) {
                return "the cause was not logged, or something was unsaved before any write";
            }
            prefs.SetInt("Diamond", 400);
            prefs.CommitFrame();
            prefs.SetInt("HighScore", 7);
            prefs.CommitFrame();
            prefs.WaitForWrites();
            // The two frames changed different keys, so two changes wait.
            if (prefs.pendingChanges() != 2 || prefs.unsavedCause().empty()) {
                return "the changes are not waiting";
            }
            chmod(used.c_str(), 0644);
            chmod(here.path().c_str(), 0755);
            if (!CommitUntilSaved(prefs)) {
                return "the changes were not saved once the file could be written";
            }
            // The frames keep their borders while they wait: two failed frames become two
            // transactions, not one merged write.
            if (prefs.commitCount() != 2) {
                return "the frames were not committed one by one";
            }
            return {};
        });
        EXPECT_EQ(failure, "");
        PlayerPrefs reopened(used.string());
        EXPECT_EQ(reopened.GetInt("Diamond"), 400);
        EXPECT_EQ(reopened.GetInt("HighScore"), 7);
        EXPECT_TRUE(FilesWithPrefix(here.path(), "prefs.sqlite3.corrupt-").empty());
    }
}

// A small file system of its own, so the disk can really fill up.
class SmallDisk {
  public:
    explicit SmallDisk(const fs::path& at, const char* size = "2m") : _at(at) {
        fs::create_directories(at);
        const std::string options = std::string("size=") + size;
        // Mounting needs privileges, so failure is an expected outcome that the tests check with
        // mounted() before they go on.
        _mounted = mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (_mounted) {
            // MNT_DETACH takes the mount out of the tree even if a file on it is still open, so
            // the folder below can be removed afterwards.
            umount2(_at.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return _mounted; }
    void Fill() {
        std::ofstream filler(_at / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Writes blocks until the stream fails, which is how it learns that no space is left.
        while (filler.write(block.data(), block.size())) {
        }
    }
    void Free() { fs::remove(_at / "filler"); }

  private:
    fs::path _at;
    bool _mounted = false;
};

TEST_F(PlayerPrefsTest, AFullDiskLosesNoFrameOnceSpaceReturns) {
    // A local object is destroyed before the fixture's folder, so the disk is unmounted before
    // that folder is removed.
    SmallDisk disk(dir.path() / "disk");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a small file system here";
    }
    const std::string path = (dir.path() / "disk" / "prefs.sqlite3").string();
    for (bool fullAtStart : {false, true}) {
        SCOPED_TRACE(fullAtStart ? "full at start" : "fills while running");
        // Clears the store of the first round; in the first round itself there is no file, which
        // is not an error.
        fs::remove(path);
        { PlayerPrefs(path).SetInt("Diamond", 100); }
        if (fullAtStart) {
            disk.Fill();
        }
        LogCapture log;
        PlayerPrefs prefs(path);
        EXPECT_EQ(prefs.GetInt("Diamond"), 100);
        if (!fullAtStart) {
            disk.Fill();
        }
        // Enough writing to need new pages: a full disk shows up as a failed commit.
        for (int frame = 1; frame <= 300; ++frame) {
            // Reads back its own unsaved value, so the total is right only if memory keeps up
            // while the commits fail.
            prefs.SetInt("Diamond", prefs.GetInt("Diamond") + 100);
            prefs.SetString("note" + std::to_string(frame % 40),
                            std::string(200, 'a' + frame % 26));
            prefs.CommitFrame();
        }
        EXPECT_FALSE(prefs.WaitForWrites());
        EXPECT_GT(prefs.pendingChanges(), 0u);
        EXPECT_FALSE(prefs.unsavedCause().empty());
        EXPECT_TRUE(HasErrorMentioning(log, path));
        disk.Free();
        EXPECT_TRUE(CommitUntilSaved(prefs));
        EXPECT_TRUE(prefs.unsavedCause().empty());
        prefs.Close();
        // The store began at 100 and each of the 300 frames added 100, so 100 + 30000 = 30100 if
        // the last frame went in.
        EXPECT_EQ(PlayerPrefs(path).GetInt("Diamond"), 30100);
    }
}

// Long play writes many small frames: the log is checkpointed as it grows and cut back, and
// emptied once the game has been quiet for a moment, so it stays a few hundred KB at most.
// On a disk of 1 MB every frame goes in.
TEST_F(PlayerPrefsTest, TheLogStaysSmallSoASmallDiskNeverFillsUp) {
    SmallDisk disk(dir.path() / "disk", "1m");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a small file system here (it needs root)";
    }
    const fs::path path = dir.path() / "disk" / "prefs.sqlite3";
    const std::string wal = path.string() + "-wal";
    PlayerPrefs prefs(path.string());
    std::uintmax_t largest = 0;
    constexpr int kFrames = 6000;
    for (int frame = 1; frame <= kFrames; ++frame) {
        prefs.SetInt("HighScore", frame);
        prefs.SetString("best." + std::to_string(frame % 8), std::string(300, 'a' + frame % 26));
        prefs.CommitFrame();
        // The size is sampled after every hundredth frame, once the writes are done, so a failed
        // commit also stops the test near the frame that caused it.
        if (frame % 100 == 0) {
            ASSERT_TRUE(prefs.WaitForWrites()) << "frame " << frame << ": " << prefs.unsavedCause();
            std::error_code ec;
            largest = std::max(largest, fs::file_size(wal, ec));
        }
    }
    ASSERT_TRUE(prefs.WaitForWrites()) << prefs.unsavedCause();
    // HighScore differs in each frame, so none is dropped as unchanged and the two counts must
    // agree.
    EXPECT_EQ(prefs.commitCount(), kFrames);
    // A page in the log takes 4096 bytes plus a 24-byte frame header, 4120 in all. The eight extra
    // pages allow 32960 bytes beyond the checkpoint mark.
    const std::uintmax_t bound =
        static_cast<std::uintmax_t>(PlayerPrefs::CheckpointPages + 8) * (4096 + 24);
    EXPECT_LE(largest, bound) << "the log grew to " << largest << " bytes";
    // A quiet moment empties it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code ec;
    // No frame is committed while this polls, so the store has to empty the log on its own.
    while (fs::file_size(wal, ec) > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(fs::file_size(wal, ec), 0u);
    EXPECT_GT(prefs.checkpointCount(), 0);
    prefs.Close();
    PlayerPrefs reopened(path.string());
    EXPECT_EQ(reopened.GetInt("HighScore"), kFrames);
}

// The child process of the crash test: writes frames until it is killed. Frame k stores
// k under both "Diamond" and "51" and its text under "IsReviewGiven", then records k as
// committed in memory shared with the parent once the store has written it.
[[noreturn]] void RunFramesUntilKilled(const std::string& path, std::atomic<int32_t>* committed,
                                       std::atomic<bool>* opened) {
    PlayerPrefs prefs(path);
    opened->store(true);
    // Goes on from the last stored frame, so the numbers keep rising from one round to the next.
    int32_t frame = prefs.GetInt("Diamond");
    // Ends the child by itself if the parent stops before killing it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        ++frame;
        prefs.SetInt("Diamond", frame);
        prefs.SetInt("51", frame);
        prefs.SetString("IsReviewGiven", std::to_string(frame));
        prefs.CommitFrame();
        // As the game's quit does: the frame handed over, then waited for.
        if (prefs.WaitForWrites() && prefs.pendingChanges() == 0) {
            // Recorded only after the write, so the shared number can lag behind the file by one
            // frame but not run ahead of it.
            committed->store(frame);
        }
    }
    _exit(0);
}

TEST_F(PlayerPrefsTest, KilledProcessLeavesEveryFrameWholeOrAbsent) {
    const std::string path = file().string();
    struct Shared {
        std::atomic<int32_t> committed{0};
        std::atomic<bool> opened{false};
    };
    // A shared mapping is needed because ordinary memory is copied by fork. What the child stores
    // here stays readable after it has been killed.
    void* shared =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* state = new (shared) Shared;
    std::atomic<int32_t>* committed = &state->committed;

    const unsigned seed = std::random_device{}();
    // The seed differs from run to run and is printed with a failure, so the same series of delays
    // can be tried again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killDelayUs(0, 25000);

    int32_t lastFrame = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Starts from the frame known to be on disk, so the bounds below also hold for a child
        // that is killed before its first commit.
        committed->store(lastFrame);
        state->opened.store(false);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // This call does not return, so the child never runs the parent's part of the loop.
            RunFramesUntilKilled(path, committed, &state->opened);
        }
        // Every other round is killed at a moment of its frames rather than of its start:
        // on a slow machine (ThreadSanitizer, load) the open alone can outlast the delay.
        const auto openBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (round % 2 == 1 && !state->opened.load() &&
               std::chrono::steady_clock::now() < openBy) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(killDelayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone, and its file locks with it, before the parent opens the store.
        // From here on the shared number no longer changes either.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Fails if the child ended by itself, since then the round would have tested no crash.
        ASSERT_TRUE(WIFSIGNALED(status));
        const int32_t acknowledged = committed->load();

        LogCapture log;
        // Closed at the end of each round and so before the next fork, as an SQLite connection
        // must not be carried into a child process.
        PlayerPrefs prefs(path);
        EXPECT_TRUE(prefs.isPersistent());
        EXPECT_EQ(ErrorCount(log), 0);
        const int32_t diamonds = prefs.GetInt("Diamond");
        // Both numbers and the text were set in one frame, so a difference would mean that part of
        // a frame was stored.
        EXPECT_EQ(prefs.GetInt("51"), diamonds);
        EXPECT_EQ(prefs.GetString("IsReviewGiven"), diamonds == 0 ? "" : std::to_string(diamonds));
        // Every acknowledged frame is durable; at most the one in flight is added.
        EXPECT_GE(diamonds, acknowledged);
        // With frame 57 acknowledged, a kill after frame 58 was written but before it was recorded
        // leaves 58 in the file, so 57 and 58 are both right and 59 is not.
        EXPECT_LE(diamonds, acknowledged + 1);
        lastFrame = diamonds;
    }
    // Without this the test could pass with every child killed before it had stored anything.
    EXPECT_GT(lastFrame, 0);
    EXPECT_TRUE(FilesWithPrefix(file().parent_path(), "prefs.sqlite3.corrupt-").empty());
    munmap(shared, sizeof(Shared));
}

}  // namespace
}  // namespace orbitune
