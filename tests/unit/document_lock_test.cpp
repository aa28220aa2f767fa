// Two programs on one set: saves and loads of separate processes at once, a
// writer that waits for the lock, leftovers of interrupted saves that must not
// block the set, and renames refused after the commit was decided.

#include "document_test_support.h"

#include "files/document_set.h"
#include "files/file_names.h"
#include "files/set_lock.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <random>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace moriso;
using namespace moriso::testing;

namespace {

// A version of a document as the files layer takes it.
struct Version {
    std::string outline;
    TStringList lines;
    std::vector<NoteRange> ranges;
};

// `headings` headings of `perNote` lines each, every text marked with `tag`, so
// that any mix of two versions reads as neither.
Version MakeVersion(const std::string& tag, int headings, int perNote) {
    Version v;
    for (int i = 0; i < headings; ++i) {
        const std::string caption = tag + std::to_string(i);
        v.outline += caption + "\r\n";
        v.ranges.push_back(
            {static_cast<std::int16_t>(v.lines.Count()), static_cast<std::int16_t>(perNote)});
        v.lines.Add(caption);
        for (int j = 1; j < perNote; ++j)
            v.lines.Add(tag + Honbun + std::to_string(i) + "-" + std::to_string(j));
    }
    return v;
}

// Which of `versions` the set under `base` reads as: its index, -1 for none
// (a mixed set), -2 when it cannot be read.
int ReadsAs(IFileSystem& fs, const std::string& base, const std::vector<const Version*>& versions,
            std::string* failure = nullptr) {
    LoadedDocument doc;
    try {
        ReadDocumentSet(fs, base, doc);
    } catch (const std::exception& e) {
        if (failure)
            *failure = e.what();
        return -2;
    }
    for (std::size_t k = 0; k < versions.size(); ++k) {
        const Version& v = *versions[k];
        if (doc.lines.Lines() != v.lines.Lines() || doc.ranges.size() != v.ranges.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < v.ranges.size() && same; ++i)
            same = doc.ranges[i].Start == v.ranges[i].Start &&
                   doc.ranges[i].Count == v.ranges[i].Count &&
                   doc.outline.Items(static_cast<std::int32_t>(i + 1)).Text() ==
                       v.lines[v.ranges[i].Start];
        if (same)
            return static_cast<int>(k);
    }
    return -1;
}

void Save(IFileSystem& fs, const std::string& base, const Version& v) {
    WriteDocumentSet(fs, base, v.outline, v.lines, v.ranges);
}

// The real file system without its flushes: the races are the same, the trials faster.
class NoFlush final : public ForwardingFileSystem {
public:
    int StartFlush(int) override { return 0; }
    int Sync(int) override { return 0; }
    int SyncFolder(const std::string&) override { return 0; }
};

// Runs `body` in a child process; its exit status, or 128 + the signal.
template <typename Body> pid_t Spawn(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 99;
        try {
            status = body();
        } catch (...) {
            status = 98;
        }
        ::_exit(status);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

const Version V0 = MakeVersion("zero", 3, 2);
const Version VA = MakeVersion("A", 60, 3);
const Version VB = MakeVersion("B", 37, 5);

TEST(SetLock, TwoWritersAndAReaderNeverMixNorBreakTheSet) {
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    NoFlush fs;
    Save(fs, base, V0);
    const std::vector<const Version*> all = {&V0, &VA, &VB};
    std::mt19937 rng(18);
    int wonByA = 0, wonByB = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const unsigned delayA = rng() % 5000, delayB = rng() % 5000, delayR = rng() % 5000;
        // The three start together once all are forked, so that the time a fork
        // takes gives neither writer a head start.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const auto start = [&](unsigned delay) {
            ::close(go[1]);
            char byte = 0;
            if (::read(go[0], &byte, 1) < 0)
                ::_exit(3);
            ::usleep(delay);
        };
        const pid_t a = Spawn([&] {
            start(delayA);
            Save(fs, base, VA);
            return 0;
        });
        const pid_t b = Spawn([&] {
            start(delayB);
            Save(fs, base, VB);
            return 0;
        });
        // The reader loads while they write; every load is one whole version.
        const pid_t r = Spawn([&] {
            start(delayR / 2);
            for (int i = 0; i < 3; ++i) {
                if (ReadsAs(fs, base, all) < 0)
                    return 1;
                ::usleep(delayR / 4);
            }
            return 0;
        });
        ::close(go[0]);
        ::close(go[1]);
        ASSERT_EQ(Wait(a), 0) << trial;
        ASSERT_EQ(Wait(b), 0) << trial;
        ASSERT_EQ(Wait(r), 0) << "a load came back mixed or failed in trial " << trial;
        std::string failure;
        const int last = ReadsAs(fs, base, all, &failure);
        ASSERT_TRUE(last == 1 || last == 2) << trial << " " << last << " " << failure;
        (last == 1 ? wonByA : wonByB)++;
        ASSERT_EQ(folder.Entries(),
                  (std::vector<std::string>{MemoFolder + ".DAT", MemoFolder + ".Trr",
                                            MemoFolder + ".Txt"}))
            << trial;
    }
    // Both orders happened, so the saves did meet.
    EXPECT_GT(wonByA, 20);
    EXPECT_GT(wonByB, 20);
}

TEST(SetLock, ASaveRacingLoadsFailsNoneOfThem) {
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    NoFlush fs;
    Save(fs, base, VA);
    const std::vector<const Version*> both = {&VA, &VB};
    // One process saves in a loop while another loads in a loop; a load never
    // finishes the writer's commit under it, so every save succeeds.
    const pid_t writer = Spawn([&] {
        for (int i = 0; i < 300; ++i)
            Save(fs, base, i % 2 ? VA : VB);
        return 0;
    });
    const pid_t reader = Spawn([&] {
        for (int loads = 0; loads < 3000; ++loads)
            if (ReadsAs(fs, base, both) < 0)
                return 1;
        return 0;
    });
    EXPECT_EQ(Wait(writer), 0) << "a save failed";
    EXPECT_EQ(Wait(reader), 0) << "a load came back mixed or failed";
    EXPECT_GE(ReadsAs(fs, base, both), 0);
}

// Holds the set's lock from outside the program's code, as another program would.
class HeldLock {
public:
    HeldLock(const std::string& base, int kind)
        : fd_(::open(LockFileFor(base).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, kind), 0);
    }
    ~HeldLock() { Release(); }
    void Release() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

TEST(SetLock, AWriterWaitsForTheLockAndGivesUpWithoutChangingAnything) {
    for (const int held : {LOCK_EX, LOCK_SH}) {
        ScratchFolder folder;
        const std::string base = folder / MemoFolder;
        Save(SystemFileSystem(), base, V0);
        const SetBytes before = ReadSet(base);

        // Let go after a while: the save waited, then went through.
        HeldLock other(base, held);
        std::thread save([&] { Save(SystemFileSystem(), base, VA); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(ReadSet(base), before) << held;
        EXPECT_EQ(folder.Entries().size(), 3u) << "the waiting save wrote nothing yet";
        other.Release();
        save.join();
        EXPECT_EQ(ReadsAs(SystemFileSystem(), base, {&V0, &VA}), 1) << held;

        // Held for longer than a save waits: it fails, and the set is as it was.
        const SetBytes saved = ReadSet(base);
        HeldLock stuck(base, held);
        const auto start = std::chrono::steady_clock::now();
        try {
            Save(SystemFileSystem(), base, VB);
            ADD_FAILURE() << "the save went through a held lock";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), msg::SetInUse(base));
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(SetLockWaitMs));
        EXPECT_EQ(ReadSet(base), saved);
        EXPECT_EQ(folder.Entries().size(), 3u);
    }
    // A load only waits for a writer: loads share the lock.
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    Save(SystemFileSystem(), base, V0);
    HeldLock reading(base, LOCK_SH);
    EXPECT_EQ(ReadsAs(SystemFileSystem(), base, {&V0}), 0);
}

// A file system whose locks are missing (as on some network mounts) or whose
// lock file cannot be made.
class NoLocks final : public ForwardingFileSystem {
public:
    int lockResult = -ENOLCK;
    int openResult = 0;
    int OpenLockFile(const std::string& path) override {
        return openResult != 0 ? openResult : ForwardingFileSystem::OpenLockFile(path);
    }
    int TryLock(int fd, bool exclusive) override {
        return lockResult != 0 ? lockResult : ForwardingFileSystem::TryLock(fd, exclusive);
    }
};

TEST(SetLock, WithoutLocksSetsStillSaveAndLoadAndNoOtherSavesTemporariesGo) {
    for (const int noLock : {-ENOLCK, -EOPNOTSUPP}) {
        ScratchFolder folder;
        const std::string base = folder / MemoFolder;
        Save(SystemFileSystem(), base, V0);
        // Another save's temporary: without a lock it may be alive.
        const std::string other = TemporaryFor(base + ".Txt", "00000000000000aa");
        WriteBytes(other, "half");
        NoLocks fs;
        fs.lockResult = noLock;
        Save(fs, base, VA);
        EXPECT_EQ(ReadsAs(fs, base, {&VA}), 0);
        EXPECT_EQ(ReadBytes(other), "half");
        // Under the lock it is known to be dead, and goes.
        Save(SystemFileSystem(), base, VB);
        EXPECT_FALSE(Exists(other));
    }
}

TEST(SetLock, TheLockFileStaysAndIsNoFindingAndAFolderWithoutOneStillLoads) {
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    Save(SystemFileSystem(), base, V0);
    struct stat first {};
    ASSERT_EQ(::stat(LockFileFor(base).c_str(), &first), 0);
    // Saves sweep stray temporaries; the lock file is none of them.
    WriteBytes(TemporaryFor(base + ".Trr", "00000000000000bb"), "stray");
    Save(SystemFileSystem(), base, VA);
    Save(SystemFileSystem(), base, VB);
    struct stat later {};
    ASSERT_EQ(::stat(LockFileFor(base).c_str(), &later), 0);
    EXPECT_EQ(later.st_ino, first.st_ino);
    EXPECT_FALSE(Exists(TemporaryFor(base + ".Trr", "00000000000000bb")));

    // A folder where no lock file can be made loads without one.
    ScratchFolder other;
    const std::string plain = other / MemoFolder;
    WriteSet(plain, ReadSet(base));
    NoLocks fs;
    fs.openResult = -EROFS;
    EXPECT_EQ(ReadsAs(fs, plain, {&VB}), 0);
    EXPECT_FALSE(Exists(LockFileFor(plain)));
}

// A file system that refuses chosen calls with chosen errors.
class Refusing final : public ForwardingFileSystem {
public:
    int checkRename = 0;  // the error CheckRename gives
    int firstRename = 0;  // the error of the first Rename of a save
    int unlinkMarker = 0; // the error of removing a commit marker
    int renames = 0;
    int markers = 0;
    int CheckRename(const std::string& from, const std::string& to) override {
        return checkRename != 0 ? checkRename : ForwardingFileSystem::CheckRename(from, to);
    }
    int Rename(const std::string& from, const std::string& to) override {
        if (renames++ == 0 && firstRename != 0)
            return firstRename;
        return ForwardingFileSystem::Rename(from, to);
    }
    int CreateForWriting(const std::string& path, unsigned mode) override {
        if (EndsWith(path, MarkerKind))
            ++markers;
        return ForwardingFileSystem::CreateForWriting(path, mode);
    }
    int Unlink(const std::string& path) override {
        if (unlinkMarker != 0 && EndsWith(path, MarkerKind))
            return unlinkMarker;
        return ForwardingFileSystem::Unlink(path);
    }
};

TEST(SetLock, ARenameRefusedAtTheCommitFailsTheSaveAndNoLaterLoadAppliesIt) {
    struct Case {
        const char* name;
        int checkRename;
        int firstRename;
        bool markerMade;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"sticky folder, found before the commit", -EPERM, 0, false, msg::AccessDenied},
        {"folder not writable, found before", -EACCES, 0, false, msg::AccessDenied},
        {"another mount, found before", -EXDEV, 0, false, msg::IoError(EXDEV)},
        {"sticky folder, met at the first rename", 0, -EPERM, true, msg::AccessDenied},
        {"another mount, met at the first rename", 0, -EXDEV, true, msg::IoError(EXDEV)},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const std::string base = folder / MemoFolder;
        Save(SystemFileSystem(), base, V0);
        const SetBytes before = ReadSet(base);
        Refusing fs;
        fs.checkRename = c.checkRename;
        fs.firstRename = c.firstRename;
        try {
            Save(fs, base, VA);
            ADD_FAILURE() << c.name << ": the save went through";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
        EXPECT_EQ(fs.markers, c.markerMade ? 1 : 0) << c.name;
        EXPECT_EQ(ReadSet(base), before) << c.name;
        EXPECT_EQ(folder.Entries().size(), 3u) << c.name << ": no marker or temporary stays";
        // Nothing the failed save wrote comes back later.
        EXPECT_EQ(ReadsAs(SystemFileSystem(), base, {&V0, &VA}), 0) << c.name;
    }
}

TEST(SetLock, AnotherUsersSetInAStickyFolderIsReadButNotSavedOver) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a set of another owner";
    ScratchFolder folder;
    const std::string shared = folder / "shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(std::filesystem::path(folder.Path()).parent_path().c_str(), 0755), 0);
    const std::string base = shared + "/set";
    Save(SystemFileSystem(), base, V0);
    for (const char* ext : {".Trr", ".Txt", ".DAT"})
        ASSERT_EQ(::chmod((base + ext).c_str(), 0666), 0);
    const SetBytes before = ReadSet(base);

    // An unprivileged user may write into the files, but not replace them.
    const pid_t child = Spawn([&] {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            return 10;
        if (ReadsAs(SystemFileSystem(), base, {&V0}) != 0)
            return 11;
        try {
            Save(SystemFileSystem(), base, VA);
            return 12;
        } catch (const EInOutError& e) {
            if (e.Message() != msg::AccessDenied)
                return 13;
        }
        // Its failed save neither blocks its own loads nor shows up in them.
        return ReadsAs(SystemFileSystem(), base, {&V0}) == 0 ? 0 : 14;
    });
    EXPECT_EQ(Wait(child), 0);
    EXPECT_EQ(ReadSet(base), before);
    EXPECT_EQ(ReadsAs(SystemFileSystem(), base, {&V0, &VA}), 0);
    std::vector<std::string> hidden;
    for (const auto& e : std::filesystem::directory_iterator(shared))
        if (e.path().filename().string().front() == '.' &&
            !EndsWith(e.path().filename().string(), LockKind))
            hidden.push_back(e.path().filename().string());
    EXPECT_EQ(hidden, std::vector<std::string>{});
}

// A marker of a commit left by a save whose renames stopped: after `renamed` of
// them (0: none), the marker could not be removed.
void LeaveCommit(const std::string& base, int renamed) {
    class Stop final : public ForwardingFileSystem {
    public:
        int left;
        explicit Stop(int n) : left(n) {}
        int Rename(const std::string& from, const std::string& to) override {
            if (left-- <= 0)
                return -EIO;
            return ForwardingFileSystem::Rename(from, to);
        }
        int Unlink(const std::string& path) override {
            return EndsWith(path, MarkerKind) ? -EIO : ForwardingFileSystem::Unlink(path);
        }
    } fs(renamed);
    EXPECT_THROW(Save(fs, base, VA), EInOutError);
}

// The temporary of `ext` ("Txt") that a left commit has in `folder`.
std::string TemporaryOf(const std::string& folder, const std::string& ext) {
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find("." + ext + ".") != std::string::npos && EndsWith(name, TemporaryKind))
            return e.path().string();
    }
    return {};
}

TEST(SetLock, LeftoversOfInterruptedSavesNeverBlockTheSet) {
    enum class Expect { Old, New, Unfinished };
    struct Case {
        const char* name;
        // Leaves the leftover beside the set; the file a failure must name, if any.
        std::function<std::string(const std::string& base, const std::string& folder)> leave;
        Expect load;
    };
    const std::string legacyMarker = "/." + MemoFolder + ".moriso-commit";
    const std::vector<Case> cases = {
        {"an old version's marker and an empty outline temporary",
         [&](const std::string& base, const std::string& folder) {
             WriteBytes(folder + legacyMarker, "");
             WriteBytes(TemporaryFor(base + ".Trr", ""), "");
             return std::string();
         },
         Expect::Old},
        {"a folder named like a marker",
         [&](const std::string&, const std::string& folder) {
             std::filesystem::create_directory(folder + legacyMarker);
             return std::string();
         },
         Expect::Old},
        {"a folder named like a temporary beside a marker",
         [&](const std::string& base, const std::string& folder) {
             WriteBytes(folder + legacyMarker, "");
             std::filesystem::create_directory(TemporaryFor(base + ".Txt", ""));
             return std::string();
         },
         Expect::Old},
        {"a whole commit that renamed nothing",
         [&](const std::string& base, const std::string&) {
             LeaveCommit(base, 0);
             return std::string();
         },
         Expect::New},
        {"a commit that renamed nothing, its line temporary cut short",
         [&](const std::string& base, const std::string& folder) {
             LeaveCommit(base, 0);
             std::filesystem::resize_file(TemporaryOf(folder, "Txt"), 10);
             return std::string();
         },
         Expect::Old},
        {"a commit that renamed the outline file, its range temporary emptied",
         [&](const std::string& base, const std::string& folder) {
             LeaveCommit(base, 1);
             const std::string temp = TemporaryOf(folder, "DAT");
             std::filesystem::resize_file(temp, 0);
             return temp;
         },
         Expect::Unfinished},
        {"a commit that renamed the outline file, the rest whole",
         [&](const std::string& base, const std::string&) {
             LeaveCommit(base, 1);
             return std::string();
         },
         Expect::New},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const std::string base = folder / MemoFolder;
        Save(SystemFileSystem(), base, V0);
        const std::string named = c.leave(base, folder.Path());
        const std::vector<std::string> entries = folder.Entries();
        const SetBytes before = ReadSet(base);
        std::string failure;
        const int read = ReadsAs(SystemFileSystem(), base, {&V0, &VA}, &failure);
        if (c.load == Expect::Unfinished) {
            EXPECT_EQ(read, -2) << c.name;
            EXPECT_EQ(failure, msg::UnfinishedSave(base, named)) << c.name;
            EXPECT_EQ(folder.Entries(), entries) << c.name << ": the set is left as it is";
            EXPECT_EQ(ReadSet(base), before) << c.name;
            continue;
        }
        EXPECT_EQ(read, c.load == Expect::Old ? 0 : 1) << c.name << " " << failure;
        // And the set saves again, with nothing of the leftover in the way.
        Save(SystemFileSystem(), base, VB);
        EXPECT_EQ(ReadsAs(SystemFileSystem(), base, {&VB}), 0) << c.name;
    }
}

} // namespace
