// Saving replaces the set as a whole: a disk that fills up at any byte, a
// process killed at any file-system call, a power cut while a failed commit is
// undone, a commit interrupted between its renames, and temporaries left behind
// without a commit.

#include "document_test_support.h"

#include "files/document_set.h"
#include "files/file_names.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace moriso;
using namespace moriso::testing;

namespace {

const HeadingList OldDocument = {
    {1, Midashi, {Midashi, Honbun, "old"}},
    {2, "child", {"child"}},
    {1, " ", {}},
};

// Differs from the old document in every file, with a line file of several blocks.
HeadingList NewDocument() {
    HeadingList doc;
    for (int i = 0; i < 120; ++i) {
        Heading h{1 + i % 3, "", {}};
        for (int j = 0; j < 1 + i % 4; ++j)
            h.note.push_back(Honbun + std::to_string(i) + "-" + std::to_string(j) + So +
                             std::string(static_cast<std::size_t>(i % 50), 'n'));
        h.caption = h.note[0];
        doc.push_back(h);
    }
    return doc;
}

// The bytes a document saves to, taken from a save into a folder of their own.
SetBytes BytesOf(const HeadingList& doc) {
    ScratchFolder folder;
    MemoryApp app;
    Install(app, doc);
    app.Run([&] { app.main.SaveDocument(folder / "doc"); });
    EXPECT_TRUE(app.failures.shown.empty());
    return ReadSet(folder / "doc");
}

// The hidden entries of `folder` (temporaries and markers, not the lock file)
// whose names end with `kind`.
std::vector<std::string> HiddenEntries(const std::string& folder, const std::string& kind = "") {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.front() == '.' && EndsWith(name, kind) && !EndsWith(name, LockKind))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Changes(FsCall::Op op) {
    return op != FsCall::Op::OpenForReading && op != FsCall::Op::Read;
}

TEST(AtomicSave, AFullDiskAtAnyPointLeavesTheOldSetAndNamesTheStep) {
    const SetBytes oldBytes = BytesOf(OldDocument);
    const HeadingList fresh = NewDocument();
    const SetBytes newBytes = BytesOf(fresh);
    const long long o = static_cast<long long>(newBytes.outline.size());
    const long long l = static_cast<long long>(newBytes.lines.size());
    const long long r = static_cast<long long>(newBytes.ranges.size());
    ASSERT_GT(l, 2 * 4096);

    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    for (const long long left : {0LL, 1LL, o - 1, o, o + 1, o + 3839, o + 3840, o + l - 1, o + l,
                                 o + l + 1, o + l + r - 1, o + l + r}) {
        WriteSet(base, oldBytes);
        const std::vector<std::string> entries = folder.Entries();
        FaultFileSystem fs;
        fs.diskBytesLeft = left;
        MemoryApp app(fs);
        Install(app, fresh);
        app.main.MarkModified();
        app.Run([&] { app.main.SaveDocument(base); });
        if (left == o + l + r) {
            EXPECT_TRUE(app.failures.shown.empty());
            EXPECT_EQ(ReadSet(base), newBytes);
            EXPECT_EQ(app.main.DocModified(), 0);
            continue;
        }
        const std::string expected = left < o + l ? msg::StreamWriteError : msg::DiskFull;
        EXPECT_EQ(app.failures.shown, (std::vector<std::string>{expected + "。"})) << left;
        EXPECT_EQ(ReadSet(base), oldBytes) << left;
        EXPECT_EQ(folder.Entries(), entries) << left;
        EXPECT_EQ(app.path.Text(), "NewFile") << left;
        EXPECT_EQ(app.main.DocModified(), 1) << left;
        // The write that found the disk full was the one of the file the message is for.
        const char* ext = left < o ? ".Trr" : left < o + l ? ".Txt" : ".DAT";
        const auto last = std::find_if(fs.calls.rbegin(), fs.calls.rend(),
                                       [](const FsCall& c) { return c.op == FsCall::Op::Write; });
        ASSERT_NE(last, fs.calls.rend());
        EXPECT_NE(last->path.find(ext), std::string::npos) << left << " " << last->path;
    }
}

TEST(AtomicSave, AProcessKilledAtAnyCallLeavesTheOldOrTheNewDocument) {
    const SetBytes oldBytes = BytesOf(OldDocument);
    const HeadingList fresh = NewDocument();
    const SetBytes newBytes = BytesOf(fresh);
    ScratchFolder folder;
    int sawOld = 0, sawNew = 0;
    for (int killAt = 0;; ++killAt) {
        const std::string run = folder / ("run" + std::to_string(killAt));
        std::filesystem::create_directory(run);
        const std::string base = run + "/" + MemoFolder;
        WriteSet(base, oldBytes);

        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int calls = 0;
            FaultFileSystem fs;
            fs.before = [&](const FsCall& call) {
                if (Changes(call.op) && calls++ == killAt)
                    ::raise(SIGKILL);
                return 0;
            };
            MemoryApp app(fs);
            Install(app, fresh);
            try {
                app.main.SaveDocument(base);
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << killAt;

        MemoryApp reader;
        reader.Run([&] { reader.main.LoadDocument(base); });
        ASSERT_TRUE(reader.failures.shown.empty()) << killAt << ": " << reader.failures.shown[0];
        const HeadingList loaded = Snapshot(reader);
        if (loaded == OldDocument) {
            ++sawOld;
            EXPECT_EQ(ReadSet(base), oldBytes) << killAt;
        } else {
            EXPECT_EQ(loaded, fresh) << killAt;
            EXPECT_EQ(ReadSet(base), newBytes) << killAt;
            ++sawNew;
        }
        EXPECT_EQ(HiddenEntries(run, MarkerKind), std::vector<std::string>{}) << killAt;
        if (!killed)
            break;
    }
    // Kills before the commit marker give the old document, kills after it the new.
    EXPECT_GT(sawOld, 10);
    EXPECT_GT(sawNew, 1);
}

TEST(AtomicSave, ACommitInterruptedBetweenItsRenamesIsFinishedByTheNextLoad) {
    const SetBytes oldBytes = BytesOf(OldDocument);
    const HeadingList fresh = NewDocument();
    const SetBytes newBytes = BytesOf(fresh);
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    WriteSet(base, oldBytes);

    FaultFileSystem fs;
    fs.before = [](const FsCall& call) {
        return call.op == FsCall::Op::Rename && call.path.find(".Txt") != std::string::npos ? -EIO
                                                                                            : 0;
    };
    MemoryApp app(fs);
    Install(app, fresh);
    app.main.MarkModified();
    app.Run([&] { app.main.SaveDocument(base); });
    EXPECT_EQ(app.failures.shown, (std::vector<std::string>{msg::IoError(EIO) + "。"}));
    EXPECT_EQ(app.main.DocModified(), 1);
    // A mixed set on disk, but with its commit marker.
    EXPECT_EQ(ReadBytes(base + ".Trr"), newBytes.outline);
    EXPECT_EQ(ReadBytes(base + ".Txt"), oldBytes.lines);
    EXPECT_EQ(HiddenEntries(folder.Path(), MarkerKind).size(), 1u);

    MemoryApp reader;
    reader.Run([&] { reader.main.LoadDocument(base); });
    EXPECT_TRUE(reader.failures.shown.empty());
    EXPECT_EQ(Snapshot(reader), fresh);
    EXPECT_EQ(ReadSet(base), newBytes);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{MemoFolder + ".DAT", MemoFolder + ".Trr",
                                                          MemoFolder + ".Txt"}));
}

TEST(AtomicSave, ASaveFinishesAnInterruptedCommitBeforeItWrites) {
    const HeadingList fresh = NewDocument();
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    WriteSet(base, BytesOf(OldDocument));
    {
        FaultFileSystem fs;
        fs.before = [](const FsCall& call) {
            return call.op == FsCall::Op::Rename && call.path.find(".DAT") != std::string::npos
                       ? -EIO
                       : 0;
        };
        MemoryApp app(fs);
        Install(app, fresh);
        app.Run([&] { app.main.SaveDocument(base); });
        ASSERT_EQ(app.failures.shown.size(), 1u);
    }
    const HeadingList third = {{1, "third", {"third"}}};
    MemoryApp app;
    Install(app, third);
    app.Run([&] { app.main.SaveDocument(base); });
    EXPECT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(ReadSet(base), BytesOf(third));
    EXPECT_EQ(folder.Entries().size(), 3u);
}

TEST(AtomicSave, TemporariesWithoutACommitMarkerAreIgnored) {
    const SetBytes oldBytes = BytesOf(OldDocument);
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    WriteSet(base, oldBytes);
    // What a save killed before its commit leaves behind: complete or partial temporaries.
    const std::string tempOutline = folder / ("." + MemoFolder + ".Trr.moriso-tmp");
    const std::string tempLines = folder / ("." + MemoFolder + ".Txt.moriso-tmp");
    WriteBytes(tempOutline, "stray\r\n");
    WriteBytes(tempLines, "half a li");

    MemoryApp app;
    app.Run([&] { app.main.LoadDocument(base); });
    EXPECT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(Snapshot(app), OldDocument);
    EXPECT_EQ(ReadSet(base), oldBytes);

    // The next save replaces them and leaves nothing behind.
    app.Run([&] { app.main.SaveDocument(base); });
    EXPECT_TRUE(app.failures.shown.empty());
    EXPECT_FALSE(Exists(tempOutline));
    EXPECT_FALSE(Exists(tempLines));
    EXPECT_EQ(ReadSet(base), oldBytes);
}

TEST(AtomicSave, FlushesEveryFileAndTheFolderBeforeTheCommitAndRenamesAfterIt) {
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    FaultFileSystem fs;
    MemoryApp app(fs);
    Install(app, OldDocument);
    app.Run([&] { app.main.SaveDocument(base); });
    ASSERT_TRUE(app.failures.shown.empty());
    std::vector<std::string> order;
    for (const FsCall& c : fs.calls) {
        if (c.op == FsCall::Op::Sync)
            order.push_back("sync " + WithoutSaveIds(NameOf(c.path)));
        else if (c.op == FsCall::Op::SyncFolder)
            order.push_back("sync folder");
        else if (c.op == FsCall::Op::CreateForWriting && EndsWith(c.path, ".moriso-commit"))
            order.push_back("marker");
        else if (c.op == FsCall::Op::Rename)
            order.push_back("rename " + NameOf(c.path.substr(c.path.find(" -> ") + 4)));
        else if (c.op == FsCall::Op::Unlink)
            order.push_back("unlink " + WithoutSaveIds(NameOf(c.path)));
    }
    const std::string m = MemoFolder;
    EXPECT_EQ(order,
              (std::vector<std::string>{
                  "sync ." + m + ".Trr.ID.moriso-tmp", "sync ." + m + ".Txt.ID.moriso-tmp",
                  "sync ." + m + ".DAT.ID.moriso-tmp", "sync folder", "marker", "sync folder",
                  "rename " + m + ".Trr", "rename " + m + ".Txt", "rename " + m + ".DAT",
                  "sync folder", "unlink ." + m + ".ID.moriso-commit"}));
}

// Saves `doc` into `base` through the file system `app` was given; the failures shown.
std::vector<std::string> SaveThrough(const HeadingList& doc, const std::string& base,
                                     MemoryApp& app) {
    Install(app, doc);
    app.path.SetText("NewFile");
    app.main.MarkModified();
    app.Run([&] { app.main.SaveDocument(base); });
    return TakeFailures(app);
}

HeadingList LoadedFrom(const std::string& base, IFileSystem& fs = SystemFileSystem()) {
    MemoryApp reader(fs);
    reader.Run([&] { reader.main.LoadDocument(base); });
    EXPECT_TRUE(reader.failures.shown.empty());
    return Snapshot(reader);
}

const HeadingList Second = {{1, "second", {"second", Honbun}}, {2, "child", {"child"}}};
const HeadingList Third = {{1, "third", {"third"}}};

TEST(AtomicSave, ACommitThatCannotBeMadeDurableIsAFailedSaveAndNoSaveWritesBesideIt) {
    // The folder flush after the renames, or the removal of the marker, fails
    // once (in the save) or twice (in the save and in the next one's finishing
    // of its commit).
    struct Case {
        const char* name;
        FsCall::Op op;
        int error;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"folder flush after the renames", FsCall::Op::SyncFolder, EIO, msg::StreamWriteError},
        {"marker removal", FsCall::Op::Unlink, EIO, msg::IoError(EIO)},
    };
    for (const Case& c : cases) {
        for (const int failures : {1, 2}) {
            const std::string what = std::string(c.name) + " x" + std::to_string(failures);
            ScratchFolder folder;
            const std::string base = folder / MemoFolder;
            WriteSet(base, BytesOf(OldDocument));
            int left = failures;
            FaultFileSystem fs;
            bool renamed = false; // since the last commit marker was made
            fs.before = [&](const FsCall& call) {
                if (call.op == FsCall::Op::CreateForWriting && EndsWith(call.path, MarkerKind))
                    renamed = false;
                if (call.op == FsCall::Op::Rename)
                    renamed = true;
                const bool target =
                    c.op == FsCall::Op::Unlink ? EndsWith(call.path, MarkerKind) : renamed;
                if (call.op == c.op && target && left > 0) {
                    --left;
                    return -c.error;
                }
                return 0;
            };
            MemoryApp app(fs);
            EXPECT_EQ(SaveThrough(Second, base, app),
                      (std::vector<std::string>{c.message + "。"}))
                << what;
            EXPECT_EQ(app.path.Text(), "NewFile") << what;
            EXPECT_EQ(app.main.DocModified(), 1) << what;
            EXPECT_EQ(HiddenEntries(folder.Path(), MarkerKind).size(), 1u) << what;

            // The next save finishes that commit first; when it cannot, it fails
            // before it writes anything.
            fs.calls.clear();
            MemoryApp next(fs);
            const std::vector<std::string> shown = SaveThrough(Third, base, next);
            if (failures == 2) {
                EXPECT_EQ(shown, (std::vector<std::string>{c.message + "。"})) << what;
                EXPECT_EQ(fs.Count(FsCall::Op::CreateForWriting), 0) << what;
                EXPECT_EQ(LoadedFrom(base), Second) << what;
                EXPECT_TRUE(SaveThrough(Third, base, next).empty()) << what;
            } else {
                EXPECT_TRUE(shown.empty()) << what;
            }
            EXPECT_EQ(LoadedFrom(base), Third) << what;
            EXPECT_EQ(next.path.Text(), base) << what;
            EXPECT_EQ(HiddenEntries(folder.Path()), std::vector<std::string>{}) << what;
        }
    }
}

// What a power cut may leave of the entries that calls create and remove in one
// folder: each entry as it was at any moment since the folder was last flushed,
// each independently of the others (the file system promises no order between
// entries that were not flushed).
class PowerCut {
public:
    // A moment at which the power may go: before the next call, or after the last.
    void Moment() { moments_.insert(since_); }
    // `call` went through.
    void Apply(const FsCall& call) {
        if (call.op == FsCall::Op::SyncFolder) {
            for (auto& [path, states] : since_)
                states = {now_[path]};
        } else if (call.op == FsCall::Op::CreateForWriting) {
            Set(call.path, true);
        } else if (call.op == FsCall::Op::Unlink) {
            Set(call.path, false);
        }
    }
    // Every set of these entries that a cut at one of the moments can leave.
    std::set<std::set<std::string>> Outcomes() const {
        std::set<std::set<std::string>> out;
        for (const auto& moment : moments_) {
            std::vector<std::set<std::string>> partial{{}};
            for (const auto& [path, states] : moment) {
                std::vector<std::set<std::string>> next;
                for (const std::set<std::string>& found : partial) {
                    for (const bool exists : states) {
                        next.push_back(found);
                        if (exists)
                            next.back().insert(path);
                    }
                }
                partial = std::move(next);
            }
            out.insert(partial.begin(), partial.end());
        }
        return out;
    }

private:
    void Set(const std::string& path, bool exists) {
        // An entry seen first here was not there at the last flush.
        if (now_.emplace(path, exists).second)
            since_[path] = {false};
        now_[path] = exists;
        since_[path].insert(exists);
    }
    std::map<std::string, bool> now_;
    std::map<std::string, std::set<bool>> since_;
    std::set<std::map<std::string, std::set<bool>>> moments_;
};

TEST(AtomicSave, ASaveWhoseCommitMarkerCannotBeFinishedFailsAndLeavesTheOldDocument) {
    // The marker is created, then its close or the folder flush after it fails:
    // once, or with every folder flush failing from then on.
    struct Case {
        const char* name;
        FsCall::Op op;
        bool lasting;
    };
    const Case cases[] = {
        {"the marker's close", FsCall::Op::Close, false},
        {"the marker's close, then every folder flush", FsCall::Op::Close, true},
        {"the folder flush after the marker", FsCall::Op::SyncFolder, false},
        {"every folder flush from the marker on", FsCall::Op::SyncFolder, true},
    };
    const SetBytes oldBytes = BytesOf(OldDocument), newBytes = BytesOf(Second);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string base = folder / MemoFolder;
        WriteSet(base, oldBytes);
        PowerCut cut;
        bool markerMade = false, failed = false;
        FaultFileSystem fs;
        fs.before = [&](const FsCall& call) {
            cut.Moment();
            const bool marker = EndsWith(call.path, MarkerKind);
            markerMade = markerMade || (call.op == FsCall::Op::CreateForWriting && marker);
            int rc = 0;
            if (markerMade && !failed && call.op == c.op &&
                (c.op == FsCall::Op::SyncFolder || marker)) {
                failed = true;
                rc = -EIO;
            } else if (failed && c.lasting && call.op == FsCall::Op::SyncFolder) {
                rc = -EIO;
            }
            if (rc == 0)
                cut.Apply(call);
            return rc;
        };
        MemoryApp app(fs);
        EXPECT_EQ(SaveThrough(Second, base, app),
                  (std::vector<std::string>{std::string(msg::StreamWriteError) + "。"}));
        cut.Moment();
        ASSERT_TRUE(failed);
        ASSERT_EQ(fs.Count(FsCall::Op::Rename), 0) << "the failure comes before the renames";
        EXPECT_EQ(app.path.Text(), "NewFile");
        EXPECT_EQ(app.main.DocModified(), 1);
        EXPECT_EQ(ReadSet(base), oldBytes);
        EXPECT_EQ(HiddenEntries(folder.Path(), MarkerKind), std::vector<std::string>{});
        if (!c.lasting) {
            EXPECT_EQ(HiddenEntries(folder.Path()), std::vector<std::string>{});
        }
        EXPECT_EQ(LoadedFrom(base), OldDocument);

        // A power cut at any moment of that save: the set holds the old document
        // or the new one, never a mix of the two.
        int run = 0;
        for (const std::set<std::string>& found : cut.Outcomes()) {
            const std::string at = folder / ("cut" + std::to_string(run++));
            std::filesystem::create_directory(at);
            const std::string cutBase = at + "/" + MemoFolder;
            WriteSet(cutBase, oldBytes);
            std::string listed;
            for (const std::string& path : found) {
                const std::string name = NameOf(path);
                listed += " " + WithoutSaveIds(name);
                // A temporary holds its file of the new set; the marker is empty.
                std::string bytes;
                for (const auto& [ext, file] : {std::pair{".Trr.", &newBytes.outline},
                                                {".Txt.", &newBytes.lines},
                                                {".DAT.", &newBytes.ranges}})
                    if (name.find(ext) != std::string::npos)
                        bytes = *file;
                WriteBytes(at + "/" + name, bytes);
            }
            const HeadingList loaded = LoadedFrom(cutBase);
            EXPECT_TRUE(loaded == OldDocument || loaded == Second) << "found:" << listed;
        }

        // The next save replaces the set and leaves nothing beside it.
        MemoryApp next;
        EXPECT_TRUE(SaveThrough(Third, base, next).empty());
        EXPECT_EQ(LoadedFrom(base), Third);
        EXPECT_EQ(HiddenEntries(folder.Path()), std::vector<std::string>{});
    }
}

TEST(AtomicSave, AMarkerCommitsOnlyTheTemporariesOfItsOwnSave) {
    // A marker left by one save, and beside it the temporaries of another (as an
    // earlier version of the program could leave them): loading renames nothing
    // of the other save.
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    const SetBytes oldBytes = BytesOf(OldDocument);
    WriteSet(base, oldBytes);
    const std::string id = "0123456789abcdef";
    WriteBytes(CommitMarkerFor(base, id), "");
    for (const char* ext : {".Trr", ".Txt", ".DAT"})
        WriteBytes(TemporaryFor(base + ext, "fedcba9876543210"), "half a li");
    EXPECT_EQ(LoadedFrom(base), OldDocument);
    EXPECT_EQ(ReadSet(base), oldBytes);
    EXPECT_EQ(HiddenEntries(folder.Path(), MarkerKind), std::vector<std::string>{});
}

TEST(AtomicSave, AnUnfinishedCommitOnAFolderThatCannotBeWrittenIsReadAsCommitted) {
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    WriteSet(base, BytesOf(OldDocument));
    {
        // The save stops after its first rename.
        FaultFileSystem fs;
        fs.before = [](const FsCall& call) {
            return call.op == FsCall::Op::Rename && call.path.find(".Txt") != std::string::npos
                       ? -EIO
                       : 0;
        };
        MemoryApp app(fs);
        ASSERT_EQ(SaveThrough(Second, base, app).size(), 1u);
    }
    const SetBytes onDisk = ReadSet(base);
    const std::vector<std::string> entries = folder.Entries();
    // Read-only media: every file readable, nothing may be renamed.
    FaultFileSystem readOnly;
    readOnly.before = [](const FsCall& call) {
        return call.op == FsCall::Op::CheckWritable || call.op == FsCall::Op::Rename ||
                       call.op == FsCall::Op::Unlink
                   ? -EROFS
                   : 0;
    };
    EXPECT_EQ(LoadedFrom(base, readOnly), Second);
    EXPECT_EQ(readOnly.Count(FsCall::Op::Rename), 0);
    EXPECT_EQ(ReadSet(base), onDisk);
    EXPECT_EQ(folder.Entries(), entries);
    // Once the folder can be written, the load finishes the commit.
    EXPECT_EQ(LoadedFrom(base), Second);
    EXPECT_EQ(ReadSet(base), BytesOf(Second));
}

TEST(AtomicSave, KilledAtAnyCallAfterAnUnfinishedCommitItLeavesOneOfTheTwo) {
    // The set holds an unfinished commit of Second (its marker could not be
    // removed); a save of Third killed at any call leaves Second or Third.
    const SetBytes secondBytes = BytesOf(Second), thirdBytes = BytesOf(Third);
    ScratchFolder folder;
    int sawSecond = 0, sawThird = 0;
    for (int killAt = 0;; ++killAt) {
        const std::string run = folder / ("run" + std::to_string(killAt));
        std::filesystem::create_directory(run);
        const std::string base = run + "/" + MemoFolder;
        WriteSet(base, BytesOf(OldDocument));
        {
            FaultFileSystem fs;
            fs.before = [](const FsCall& call) {
                return call.op == FsCall::Op::Unlink && EndsWith(call.path, MarkerKind) ? -EIO : 0;
            };
            MemoryApp app(fs);
            ASSERT_EQ(SaveThrough(Second, base, app).size(), 1u);
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int calls = 0;
            FaultFileSystem fs;
            fs.before = [&](const FsCall& call) {
                if (Changes(call.op) && calls++ == killAt)
                    ::raise(SIGKILL);
                return 0;
            };
            MemoryApp app(fs);
            ::_exit(SaveThrough(Third, base, app).empty() ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << killAt;
        const HeadingList loaded = LoadedFrom(base);
        if (loaded == Second) {
            ++sawSecond;
            EXPECT_EQ(ReadSet(base), secondBytes) << killAt;
        } else {
            EXPECT_EQ(loaded, Third) << killAt;
            EXPECT_EQ(ReadSet(base), thirdBytes) << killAt;
            ++sawThird;
        }
        if (!killed)
            break;
    }
    EXPECT_GT(sawSecond, 5);
    EXPECT_GT(sawThird, 1);
}

} // namespace
