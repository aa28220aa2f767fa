/*
 * Runs the recovery store, the document claims and the choice of recovery folder against real
 * files, locks and processes. A RecoveryStore claims a slot, writes its state there, and through
 * Orphans offers the files whose windows are gone; an Orphan is then read, removed or kept aside.
 * A DocumentClaim tells whether another window shows the same document. Windows are played by
 * objects in one process, where leaving a scope ends the window, or by a forked child that kills
 * itself so that no destructor runs. The tests depend on when these objects die, since a live one
 * still holds its file.
 */
#include "files/recovery_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace moriso {
namespace {

namespace fsys = std::filesystem;

class RecoveryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/moriso-recovery-XXXXXX";
        root_ = ::mkdtemp(pattern);
        // Neither "state" nor "moriso" exists yet, so the code under test has to create the whole
        // path itself.
        folder_ = root_ + "/state/moriso";
    }
    void TearDown() override { fsys::remove_all(root_); }

    static RecoveryState State(const std::string& text) {
        RecoveryState s;
        s.basePath = "/tmp/MEMO";
        s.modified = true;
        s.editorPending = true;
        s.editorText = text;
        return s;
    }

    // A process that claims a slot, writes `text` and is killed.
    void KillAfterWriting(const std::string& text) {
        // A real process is needed because SIGKILL gives no destructor a chance to run; the kernel
        // closes the descriptors and the files stay as they were.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RecoveryStore store(SystemFileSystem(), folder_);
            std::string error;
            // _exit skips the test framework's cleanup in the child. The plain exit code makes the
            // parent's WIFSIGNALED check fail, so a failed claim or write is not mistaken for the
            // kill.
            if (!store.Claim(error) || store.Write(State(text)) != 0)
                ::_exit(1);
            ::kill(::getpid(), SIGKILL);
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
    }

    std::string root_;
    std::string folder_;
};

TEST_F(RecoveryStoreTest, ALiveWindowsFileIsNotOfferedAndAGoneOnesIs) {
    std::string error;
    {
        RecoveryStore live(SystemFileSystem(), folder_);
        ASSERT_TRUE(live.Claim(error)) << error;
        ASSERT_EQ(live.Write(State("first")), 0);
        // The second write replaces the first in the same slot, which is why a single orphan
        // holding "second" is expected below.
        ASSERT_EQ(live.Write(State("second")), 0);
        struct stat st {};
        ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
        // The mask drops the file type bits. Folder and file are open to their owner alone, since
        // they hold the user's unsaved text.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(live.Path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        RecoveryStore other(SystemFileSystem(), folder_);
        ASSERT_TRUE(other.Claim(error)) << error;
        EXPECT_TRUE(other.Orphans().empty()) << "the first window still runs";
    }
    // The first window ended without removing its file, as a crash leaves it.
    RecoveryStore next(SystemFileSystem(), folder_);
    ASSERT_TRUE(next.Claim(error));
    std::vector<Orphan> orphans = next.Orphans();
    ASSERT_EQ(orphans.size(), 1u);
    const std::optional<RecoveryState> state = orphans[0].Read(SystemFileSystem());
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->editorText, "second");

    // While this start holds it, a program starting beside it is not offered it.
    RecoveryStore beside(SystemFileSystem(), folder_);
    ASSERT_TRUE(beside.Claim(error));
    EXPECT_TRUE(beside.Orphans().empty());

    orphans[0].Remove(SystemFileSystem());
    // Dropping the Orphan lets go of its hold. Without this, the empty list that follows could
    // come from the hold and would not show that the file is gone.
    orphans.clear();
    EXPECT_TRUE(beside.Orphans().empty());
    EXPECT_FALSE(fsys::exists(state->basePath + ".recovery"));
}

TEST_F(RecoveryStoreTest, LockFilesOfGoneWindowsWithNothingToRecoverAreRemoved) {
    std::string error;
    // A window killed with something unsaved leaves its recovery file and lock.
    KillAfterWriting("unsaved");
    // This window has claimed a slot but written nothing, so it looks like the leftovers below
    // except that its lock is held.
    RecoveryStore live(SystemFileSystem(), folder_);
    ASSERT_TRUE(live.Claim(error)) << error;
    // A window killed before it had anything unsaved leaves its lock file alone;
    // one killed in the middle of its first write leaves the file it was writing.
    const std::string gone = folder_ + "/window-1-2-0";
    const std::string killedInWrite = folder_ + "/window-3-4-0";
    // These files are created by hand and nobody holds a lock on them, which is what marks their
    // windows as gone.
    for (const std::string& file :
         {gone + ".lock", killedInWrite + ".lock", killedInWrite + ".recovery.tmp"})
        std::ofstream(file).put('x');

    RecoveryStore next(SystemFileSystem(), folder_);
    ASSERT_TRUE(next.Claim(error));
    std::vector<Orphan> orphans = next.Orphans();
    ASSERT_EQ(orphans.size(), 1u) << "the unsaved work is still offered";
    EXPECT_EQ(orphans[0].Read(SystemFileSystem())->editorText, "unsaved");
    for (const std::string& file :
         {gone + ".lock", killedInWrite + ".lock", killedInWrite + ".recovery.tmp"})
        EXPECT_FALSE(fsys::exists(file)) << file;
    for (const RecoveryStore* store : {&live, &next}) {
        const std::string path = store->Path();
        // The nine characters cut off are ".recovery", which turns the store's path into that of
        // its lock file.
        EXPECT_TRUE(fsys::exists(path.substr(0, path.size() - 9) + ".lock"))
            << "a live window keeps its lock";
    }
}

// The claim files in the folder: one per document some window shows.
std::vector<std::string> ClaimFiles(const std::string& folder) {
    std::vector<std::string> names;
    // directory_iterator throws on a folder that does not exist, so that case counts as no claims.
    if (fsys::exists(folder))
        for (const auto& entry : fsys::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("open-"))
                names.push_back(entry.path().filename().string());
    return names;
}

TEST_F(RecoveryStoreTest, ClaimsOnADocumentTellEachOtherAndTheLastToGoLeavesNoFile) {
    {
        DocumentClaim first(folder_);
        DocumentClaim second(folder_);
        // Take returns true when another window already holds a claim on the document. Here the
        // first caller gets false and the second true, while both share one file.
        EXPECT_FALSE(first.Take("/tmp/MEMO"));
        EXPECT_TRUE(second.Take("/tmp/MEMO"));
        EXPECT_EQ(ClaimFiles(folder_).size(), 1u);
        first.Release();
        EXPECT_EQ(ClaimFiles(folder_).size(), 1u) << "the second window still shows it";
        // A window that comes now still meets the second.
        DocumentClaim third(folder_);
        EXPECT_TRUE(third.Take("/tmp/MEMO"));
        second.Release();
        // Taking another document gives up the claim on MEMO. As the second window has released it
        // too, MEMO's file goes and only the new one is left.
        EXPECT_FALSE(third.Take("/tmp/OTHER"));
        EXPECT_EQ(ClaimFiles(folder_).size(), 1u) << "only OTHER's";
    }
    EXPECT_TRUE(ClaimFiles(folder_).empty()) << "years of documents leave no files behind";

    // A window that was killed leaves its claim file; it holds nothing, and the
    // next start clears it away.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DocumentClaim claim(folder_);
        claim.Take("/tmp/MEMO");
        ::kill(::getpid(), SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The killed child left its file behind, and the next Take uses that same file again, so the
    // count stays at one.
    ASSERT_EQ(ClaimFiles(folder_).size(), 1u);
    DocumentClaim after(folder_);
    EXPECT_FALSE(after.Take("/tmp/MEMO")) << "a gone window's claim is no claim";
    RecoveryStore next(SystemFileSystem(), folder_);
    std::string error;
    ASSERT_TRUE(next.Claim(error)) << error;
    // Called for its clearing of stale claim files; the returned orphans do not matter here.
    next.Orphans();
    EXPECT_EQ(ClaimFiles(folder_).size(), 1u) << "a live claim stays";
    after.Release();
    // A claim file that nobody holds, named like the real ones so that the sweep recognises it.
    std::ofstream(folder_ + "/open-0123456789abcdef.lock").put('x');
    next.Orphans();
    EXPECT_TRUE(ClaimFiles(folder_).empty());
}

TEST_F(RecoveryStoreTest, AKilledProcessLeavesItsLastWholeState) {
    KillAfterWriting("before the kill");
    RecoveryStore next(SystemFileSystem(), folder_);
    // Orphans works on a store that has not claimed a slot of its own.
    std::vector<Orphan> orphans = next.Orphans();
    ASSERT_EQ(orphans.size(), 1u);
    const std::optional<RecoveryState> state = orphans[0].Read(SystemFileSystem());
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(*state, State("before the kill"));
}

TEST_F(RecoveryStoreTest, ADamagedFileIsKeptAsideNeverDeleted) {
    std::string error;
    std::string path;
    {
        RecoveryStore gone(SystemFileSystem(), folder_);
        ASSERT_TRUE(gone.Claim(error));
        ASSERT_EQ(gone.Write(State("x")), 0);
        path = gone.Path();
    }
    // Three bytes off the end make the file fail to decode, yet it is still offered, so that the
    // caller can decide what becomes of it.
    fsys::resize_file(path, fsys::file_size(path) - 3);
    const auto cutSize = fsys::file_size(path);
    RecoveryStore next(SystemFileSystem(), folder_);
    std::vector<Orphan> orphans = next.Orphans();
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_FALSE(orphans[0].Read(SystemFileSystem()).has_value());
    // The number passed in becomes the end of the new name, and the content is moved unchanged, as
    // the size check shows.
    const std::string aside = orphans[0].KeepAside(SystemFileSystem(), 1234);
    EXPECT_EQ(aside, path + ".damaged-1234");
    EXPECT_EQ(fsys::file_size(aside), cutSize);
    // The hold has to go first, or the empty list would not prove that the renamed file is passed
    // over.
    orphans.clear();
    EXPECT_TRUE(next.Orphans().empty()) << "a file kept aside is not offered again";
}

// Fails only the step that would put a finished temporary file in place; every other call reaches
// the real file system.
class FailingRename : public ForwardingFileSystem {
public:
    int Rename(const std::string&, const std::string&) override { return -EIO; }
};

TEST_F(RecoveryStoreTest, AFailedWriteKeepsTheFileBefore) {
    std::string error;
    FailingRename failing;
    RecoveryStore store(SystemFileSystem(), folder_);
    ASSERT_TRUE(store.Claim(error));
    ASSERT_EQ(store.Write(State("whole")), 0);
    std::ifstream in(store.Path(), std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    RecoveryStore broken(failing, folder_);
    ASSERT_TRUE(broken.Claim(error));
    // Write hands back the negative errno value from the file system as it is, with 0 meaning
    // success.
    EXPECT_EQ(broken.Write(State("lost")), -EIO);
    EXPECT_FALSE(fsys::exists(broken.Path())) << "nothing half-written in its place";
    // The temporary file is cleared away as well when the rename fails.
    EXPECT_FALSE(fsys::exists(broken.Path() + ".tmp"));
    std::ifstream again(store.Path(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
}

TEST(RecoveryFolder, FollowsXdgStateHomeThenHome) {
    struct Case {
        const char* state;
        const char* home;
        std::string expected;
    };
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied because setenv may overwrite or free the memory getenv pointed to. Later the old
    // pointers are tested only for null, which tells an unset variable from an empty one.
    const std::string keepState = savedState ? savedState : "";
    const std::string keepHome = savedHome ? savedHome : "";
    // A null stands for an unset variable. A relative or empty XDG_STATE_HOME is ignored in favour
    // of HOME, and with neither set the folder is an empty string.
    for (const Case& c : {Case{"/s", "/h", "/s/moriso"}, Case{nullptr, "/h", "/h/.local/state/moriso"},
                          Case{"relative", "/h", "/h/.local/state/moriso"}, Case{"", "/h", "/h/.local/state/moriso"},
                          Case{nullptr, nullptr, ""}}) {
        c.state ? ::setenv("XDG_STATE_HOME", c.state, 1) : ::unsetenv("XDG_STATE_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(DefaultRecoveryFolder(), c.expected);
    }
    // The environment belongs to the whole test process, so both variables are put back for the
    // tests that run afterwards.
    savedState ? ::setenv("XDG_STATE_HOME", keepState.c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
    savedHome ? ::setenv("HOME", keepHome.c_str(), 1) : ::unsetenv("HOME");
}

} // namespace
} // namespace moriso
