#include "files/document_set.h"

#include "files/file_names.h"
#include "files/formats.h"
#include "platform/errors.h"
#include "platform/hash.h"
#include "files/outline_file.h"
#include "files/set_lock.h"
#include "platform/record_file.h"
#include "platform/text_source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace moriso {

namespace {

// The size and an FNV-1a hash of a file's bytes: what a commit marker records of
// each temporary, so that finishing the commit later can tell a whole temporary
// from a damaged one, and a file already renamed from an old one.
struct Digest {
    long long size = 0;
    std::uint64_t hash = Hash64Seed;

    void Add(const char* data, std::size_t n) {
        hash = Hash64(data, n, hash);
        size += static_cast<long long>(n);
    }
    bool operator==(const Digest&) const = default;
};

using SetDigests = std::array<Digest, 3>;

constexpr std::string_view MarkerHeader = "moriso-commit 1\n";

std::string MarkerText(const SetDigests& digests) {
    std::string text(MarkerHeader);
    for (const Digest& d : digests) {
        char line[64];
        std::snprintf(line, sizeof line, "%lld %016" PRIx64 "\n", d.size, d.hash);
        text += line;
    }
    return text;
}

// The digest of the whole file at `path`; nothing when it cannot be read.
std::optional<Digest> DigestOf(IFileSystem& fs, const std::string& path) {
    const int fd = fs.OpenForReading(path);
    if (fd < 0)
        return std::nullopt;
    Digest digest;
    char buffer[1 << 16];
    long n = 0;
    while ((n = fs.Read(fd, buffer, sizeof buffer)) > 0)
        digest.Add(buffer, static_cast<std::size_t>(n));
    fs.Close(fd);
    if (n < 0)
        return std::nullopt;
    return digest;
}

// What the marker at `path` records of its temporaries; nothing for a marker of
// an earlier version of the program (which were empty) or one whose text did
// not reach the disk.
std::optional<SetDigests> ReadMarker(IFileSystem& fs, const std::string& path) {
    const int fd = fs.OpenForReading(path);
    if (fd < 0)
        return std::nullopt;
    char buffer[256];
    std::size_t size = 0;
    long n = 0;
    while (size < sizeof buffer && (n = fs.Read(fd, buffer + size, sizeof buffer - size)) > 0)
        size += static_cast<std::size_t>(n);
    fs.Close(fd);
    const std::string_view text(buffer, size);
    if (n < 0 || text.substr(0, MarkerHeader.size()) != MarkerHeader)
        return std::nullopt;
    SetDigests digests;
    std::string rest(text.substr(MarkerHeader.size()));
    const char* at = rest.c_str();
    for (Digest& d : digests) {
        int used = 0;
        if (std::sscanf(at, "%lld %16" SCNx64 "\n%n", &d.size, &d.hash, &used) != 2 || used == 0)
            return std::nullopt;
        at += used;
    }
    if (MarkerText(digests) != text)
        return std::nullopt;
    return digests;
}

// Where one file of the set is written.
struct Target {
    std::string formed;   // the name the program forms, for messages
    std::string path;     // the file that is replaced
    std::string temp;     // the temporary renamed over it
    int resolveError = 0; // why `path` cannot be written to, as an error number
    bool exists = false;
    FileInfo info;
};

Target ResolveTarget(IFileSystem& fs, const std::string& base, DocumentFile file,
                     const std::string& id) {
    Target t;
    t.formed = FormedName(base, file);
    const std::string found = FindDocumentFile(fs, base, file);
    const int rc = FollowLinks(fs, found, t.path);
    if (rc != 0) {
        t.path = found;
        t.resolveError = -rc;
    }
    FileInfo info;
    if (fs.Lstat(t.path, info) == 0) {
        t.exists = true;
        t.info = info;
        if (info.isFolder && t.resolveError == 0)
            t.resolveError = EISDIR;
        // A file the user may not write to is not replaced behind its back.
        if (t.resolveError == 0)
            t.resolveError = -fs.CheckWritable(t.path);
    }
    t.temp = TemporaryFor(t.path, id);
    return t;
}

// A file that a new temporary replaces keeps its permission bits; until they are
// set, the temporary is readable by its owner only.
unsigned CreateMode(const Target& t) {
    return t.exists ? 0600 : 0666;
}

class FdCloser {
public:
    FdCloser(IFileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
    ~FdCloser() {
        if (fd_ >= 0)
            fs_.Close(fd_);
    }
    // Closes now; 0 or the negated error number.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return fs_.Close(fd);
    }

private:
    IFileSystem& fs_;
    int fd_;
};

class SaveTransaction {
public:
    SaveTransaction(IFileSystem& fs, const std::string& base) : fs_(fs), id_(NewSaveId()) {
        for (DocumentFile file : AllDocumentFiles)
            targets_.push_back(ResolveTarget(fs, base, file, id_));
        marker_ = CommitMarkerFor(base, id_);
    }

    ~SaveTransaction() {
        if (committed_)
            return;
        // Not committed: the old set stays as it was. A marker that may be on the
        // disk goes first, and only once its removal is on the disk too do the
        // temporaries go: a marker that outlived them would find some renamed and
        // others missing. When it cannot go, its temporaries stay whole beside it,
        // and the next load or save finishes the commit.
        if (markerCreated_ && (fs_.Unlink(marker_) != 0 || fs_.SyncFolder(FolderOf(marker_)) != 0))
            return;
        for (const std::string& temp : createdTemps_)
            fs_.Unlink(temp);
    }

    // Removes the temporaries of the set's files that saves which never reached
    // their commit left behind; run once no marker is left, so none of them is
    // committed, and only under the set's exclusive lock, so none of them is
    // being written. `names` lists `folder`; other folders are listed here.
    void RemoveStrayTemporaries(const std::string& folder, const std::vector<std::string>& names) {
        std::map<std::string, std::vector<std::string>> listed{{folder, names}};
        for (const Target& t : targets_) {
            const std::string in = FolderOf(t.path);
            auto it = listed.find(in);
            if (it == listed.end()) {
                it = listed.emplace(in, std::vector<std::string>()).first;
                if (fs_.ListFolder(in, it->second) != 0)
                    it->second.clear();
            }
            for (const std::string& name : it->second) {
                if (!SaveIdOf(name, t.path, TemporaryKind))
                    continue;
                std::string path = in == "/" ? std::string() : in;
                path += '/';
                path += name;
                FileInfo info;
                if (fs_.Lstat(path, info) == 0 && !info.isFolder)
                    fs_.Unlink(path);
            }
        }
    }

    // Writes a text file's temporary: `bytes`, whose Hash64 is `hash`.
    void WriteText(DocumentFile file, std::string_view bytes, std::uint64_t hash) {
        const Target& t = TargetOf(file);
        if (t.resolveError != 0)
            throw EFCreateError(msg::CannotCreateFile(t.formed));
        const int fd = fs_.CreateForWriting(t.temp, CreateMode(t));
        if (fd < 0)
            throw EFCreateError(msg::CannotCreateFile(t.formed));
        createdTemps_.push_back(t.temp);
        openTexts_.push_back(std::make_unique<FdCloser>(fs_, fd));
        if (KeepPermissions(t) != 0)
            throw EFCreateError(msg::CannotCreateFile(t.formed));
        digests_[static_cast<std::size_t>(file)] = {static_cast<long long>(bytes.size()), hash};
        if (WriteAll(fs_, fd, bytes.data(), bytes.size()) != 0)
            throw EWriteError(msg::StreamWriteError);
        // Its flush is waited for in FlushAll, once every file is on its way.
        fs_.StartFlush(fd);
        openTextFds_.push_back(fd);
    }

    // Writes the range file's temporary: `records`, the ranges' records one
    // after another, whose Hash64 is `hash`.
    void WriteRanges(std::string_view records, std::uint64_t hash) {
        const Target& t = TargetOf(DocumentFile::Ranges);
        if (t.resolveError != 0)
            RaiseInOutError(t.resolveError, t.path);
        ranges_ = std::make_unique<TRecordFile>(RangeRecordSize, fs_);
        ranges_->Rewrite(t.temp, CreateMode(t));
        createdTemps_.push_back(t.temp);
        if (const int rc = KeepPermissions(t); rc != 0)
            RaiseInOutError(-rc, t.temp);
        digests_[static_cast<std::size_t>(DocumentFile::Ranges)] = {
            static_cast<long long>(records.size()), hash};
        for (std::size_t at = 0; at + RangeRecordSize <= records.size(); at += RangeRecordSize)
            ranges_->Write(records.data() + at);
        ranges_->StartFlush();
    }

    // Waits until every temporary is on the disk, in the order they were written,
    // and closes them.
    void FlushAll() {
        for (std::size_t i = 0; i < openTextFds_.size(); ++i)
            if (fs_.Sync(openTextFds_[i]) != 0 || openTexts_[i]->Close() != 0)
                throw EWriteError(msg::StreamWriteError);
        ranges_->Sync();
        ranges_->Close();
    }

    void Commit() {
        // Whether every rename can be made is settled before the marker exists: a
        // marker whose renames are refused (a sticky folder, another mount) would
        // make a later load apply a save that reported failure.
        for (const Target& t : targets_)
            if (const int rc = fs_.CheckRename(t.temp, t.path); rc != 0)
                RaiseInOutError(-rc, t.path);
        // The temporaries' names reach the disk before the marker that commits them.
        SyncFolders();
        const int fd = fs_.CreateForWriting(marker_, 0600);
        if (fd < 0)
            throw EFCreateError(msg::CannotCreateFile(marker_));
        markerCreated_ = true;
        // The marker's text is not flushed on its own, and a disk too full for it
        // fails nothing: a marker found without its text is checked by reading
        // the set it commits.
        const std::string text = MarkerText(digests_);
        WriteAll(fs_, fd, text.data(), text.size());
        if (fs_.Close(fd) != 0 || fs_.SyncFolder(FolderOf(marker_)) != 0)
            throw EWriteError(msg::StreamWriteError);
        // The marker is on the disk: from the first rename on, the new set is the
        // one that counts, and whatever fails below is finished by the next load
        // or save. A first rename that fails still undoes the save.
        for (const Target& t : targets_) {
            const int rc = fs_.Rename(t.temp, t.path);
            if (rc != 0)
                RaiseInOutError(-rc, t.path);
            committed_ = true;
        }
        // The renames reach the disk before the marker goes: a marker lost first
        // would leave the renames that did not reach it undone for good.
        SyncFolders();
        if (const int rc = fs_.Unlink(marker_); rc != 0)
            RaiseInOutError(-rc, marker_);
    }

private:
    const Target& TargetOf(DocumentFile file) const {
        return targets_[static_cast<std::size_t>(file)];
    }

    void SyncFolders() {
        std::set<std::string> folders;
        for (const Target& t : targets_)
            folders.insert(FolderOf(t.path));
        for (const std::string& folder : folders)
            if (fs_.SyncFolder(folder) != 0)
                throw EWriteError(msg::StreamWriteError);
    }

    // Gives a new temporary the owner, group and mode of the file it replaces,
    // before any data is in it. Owner and group are kept where the user may keep
    // them; the mode always. 0 or the negated error number.
    int KeepPermissions(const Target& t) {
        if (!t.exists)
            return 0;
        FileInfo temp;
        if (const int rc = fs_.Lstat(t.temp, temp); rc != 0)
            return rc;
        if (temp.uid != t.info.uid || temp.gid != t.info.gid)
            fs_.Chown(t.temp, t.info.uid, t.info.gid);
        return temp.mode == t.info.mode ? 0 : fs_.Chmod(t.temp, t.info.mode);
    }

    IFileSystem& fs_;
    std::string id_;
    std::vector<Target> targets_;
    // The temporaries written and not yet flushed and closed.
    std::vector<std::unique_ptr<FdCloser>> openTexts_;
    std::vector<int> openTextFds_;
    std::unique_ptr<TRecordFile> ranges_;
    std::string marker_;
    std::vector<std::string> createdTemps_;
    SetDigests digests_;
    bool markerCreated_ = false;
    bool committed_ = false;
};

// The names in the folder of the set under `base`; none when it cannot be listed.
std::vector<std::string> NamesBeside(IFileSystem& fs, const std::string& base) {
    std::vector<std::string> names;
    if (fs.ListFolder(FolderOf(base), names) != 0)
        names.clear();
    return names;
}

// The commit markers among `names` (the base path's folder) of the set under
// `base`, by their save ids. Normally none; one after an interrupted save. An
// entry of a marker's name that is a folder or a link is no marker.
std::vector<std::string> CommitIds(IFileSystem& fs, const std::vector<std::string>& names,
                                   const std::string& base) {
    std::vector<std::string> ids;
    for (const std::string& name : names) {
        std::optional<std::string> id = SaveIdOf(name, base, MarkerKind);
        if (!id)
            continue;
        FileInfo info;
        if (fs.Lstat(CommitMarkerFor(base, *id), info) != 0 || info.isFolder || info.isLink)
            continue;
        ids.push_back(std::move(*id));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Reads the set from `paths` (by file) by the program's reading rules; see
// ReadDocumentSet.
void ReadSetFiles(IFileSystem& fs, const std::string& base, const std::string (&paths)[3],
                  TOutline& outline, TStringList& lines, std::vector<NoteRange>& ranges,
                  SetReadReport* report);

// What became of an interrupted save found on the way to reading or writing.
struct Settlement {
    InterruptedSave outcome = InterruptedSave::None;
    // Why the commit cannot be finished here (ReadUnfinished), as an error number,
    // and the file it was met at; for a commit set aside (Abandoned), the first
    // temporary found damaged.
    int error = 0;
    std::string errorPath;
    // The file to read for each file of the set.
    std::string paths[3];
};

// Settles the interrupted save `id`: checks that every temporary its marker
// names is there and whole, or already renamed, before anything is renamed, and
// then finishes the commit where the renames can be made; a commit that never
// got to its renames and whose temporaries are not whole is set aside (the
// marker removed, the old set read as it is). A commit partly made whose other
// temporaries are damaged or missing raises "文書 %s の保存が途中で止まっていま
// す..." naming the file to look at, and leaves everything as it is.
Settlement Settle(IFileSystem& fs, const std::string& base, const std::string& id) {
    enum class State { Pending, Renamed, Damaged };
    const std::string marker = CommitMarkerFor(base, id);
    const std::optional<SetDigests> recorded = ReadMarker(fs, marker);
    Settlement settled;
    std::vector<Target> targets;
    State states[3]{};
    std::string damaged;
    for (DocumentFile file : AllDocumentFiles) {
        const auto i = static_cast<std::size_t>(file);
        targets.push_back(ResolveTarget(fs, base, file, id));
        const Target& t = targets.back();
        settled.paths[i] = FindDocumentFile(fs, base, file);
        FileInfo info;
        State& state = states[i];
        const bool there = fs.Lstat(t.temp, info) == 0;
        if (!recorded) {
            // A marker of an earlier version says nothing of its temporaries: one
            // that is missing, or is no file and so no save's, counts as renamed,
            // and the set they make must read (below).
            state = there && !info.isFolder && !info.isLink ? State::Pending : State::Renamed;
        } else if (there) {
            state = !info.isFolder && !info.isLink && DigestOf(fs, t.temp) == (*recorded)[i]
                        ? State::Pending
                        : State::Damaged;
        } else {
            state = DigestOf(fs, t.path) == (*recorded)[i] ? State::Renamed : State::Damaged;
        }
        if (state == State::Damaged && damaged.empty())
            damaged = t.temp;
        if (state == State::Pending)
            settled.paths[i] = t.temp;
    }
    const bool anyRenamed =
        std::find(std::begin(states), std::end(states), State::Renamed) != std::end(states);
    const bool anyPending =
        std::find(std::begin(states), std::end(states), State::Pending) != std::end(states);
    if (damaged.empty() && !recorded && anyPending) {
        // Nothing says what the temporaries should hold: the set they make must read.
        try {
            TOutline outline;
            TStringList lines;
            std::vector<NoteRange> ranges;
            ReadSetFiles(fs, base, settled.paths, outline, lines, ranges, nullptr);
        } catch (const Exception&) {
            for (std::size_t i = 0; i < 3 && damaged.empty(); ++i)
                if (states[i] == State::Pending)
                    damaged = targets[i].temp;
        }
    }
    if (!damaged.empty()) {
        // Only a marker's record proves a file renamed; without one the set is
        // left to read as it is.
        if (anyRenamed && recorded)
            throw EReadError(msg::UnfinishedSave(base, damaged));
        fs.Unlink(marker);
        settled.errorPath = damaged;
        for (DocumentFile file : AllDocumentFiles)
            settled.paths[static_cast<std::size_t>(file)] = FindDocumentFile(fs, base, file);
        settled.outcome = InterruptedSave::Abandoned;
        return settled;
    }

    // Every rename and the marker's removal can be made, or none is tried.
    for (std::size_t i = 0; i < 3 && settled.error == 0; ++i) {
        if (states[i] != State::Pending)
            continue;
        if (const int rc = fs.CheckRename(targets[i].temp, targets[i].path); rc != 0) {
            settled.error = -rc;
            settled.errorPath = targets[i].path;
        }
    }
    if (settled.error == 0) {
        if (const int rc = fs.CheckWritable(FolderOf(marker)); rc != 0) {
            settled.error = -rc;
            settled.errorPath = marker;
        }
    }
    if (settled.error != 0) {
        settled.outcome = InterruptedSave::ReadUnfinished;
        return settled;
    }

    std::set<std::string> folders;
    for (std::size_t i = 0; i < 3; ++i) {
        folders.insert(FolderOf(targets[i].path));
        if (states[i] != State::Pending)
            continue;
        if (const int rc = fs.Rename(targets[i].temp, targets[i].path); rc != 0)
            RaiseInOutError(-rc, targets[i].path);
        settled.paths[i] = FindDocumentFile(fs, base, AllDocumentFiles[i]);
    }
    for (const std::string& folder : folders)
        if (fs.SyncFolder(folder) != 0)
            throw EWriteError(msg::StreamWriteError);
    if (const int rc = fs.Unlink(marker); rc != 0 && rc != -ENOENT)
        RaiseInOutError(-rc, marker);
    settled.outcome = InterruptedSave::Finished;
    return settled;
}

} // namespace

void WriteDocumentSet(IFileSystem& fs, const std::string& base, const std::string& outline,
                      const TStringList& lines, const std::vector<NoteRange>& ranges,
                      const std::function<void()>& underLock,
                      const std::function<void()>& committed) {
    const SetLock lock(fs, base, true);
    if (underLock)
        underLock();
    const std::vector<std::string> names = NamesBeside(fs, base);
    for (const std::string& id : CommitIds(fs, names, base)) {
        const Settlement settled = Settle(fs, base, id);
        if (settled.outcome == InterruptedSave::ReadUnfinished)
            RaiseInOutError(settled.error, settled.errorPath);
    }
    SaveTransaction save(fs, base);
    // Without the lock (a file system that keeps none) another save may be
    // writing its temporaries now: they stay.
    if (lock.Held())
        save.RemoveStrayTemporaries(FolderOf(base), names);
    // The line and range files are made in memory first, so that the commit
    // marker's hashes of the three files are taken side by side: for a large
    // document that is most of what the save costs beyond writing the files.
    const std::string lineFile = LineFileBytes(lines);
    std::string rangeFile;
    rangeFile.reserve(ranges.size() * RangeRecordSize);
    for (const NoteRange& range : ranges)
        AppendRange(rangeFile, range);
    const std::array<std::uint64_t, 3> hashes = Hash64Each({outline, lineFile, rangeFile});
    save.WriteText(DocumentFile::Outline, outline, hashes[0]);
    save.WriteText(DocumentFile::Lines, lineFile, hashes[1]);
    save.WriteRanges(rangeFile, hashes[2]);
    save.FlushAll();
    save.Commit();
    if (committed)
        committed();
}

namespace {

// A caption the outline file could not hold as it was comes back from the first
// line of its note.
void RestoreCaptions(TOutline& outline, const TStringList& lines,
                     const std::vector<NoteRange>& ranges) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const NoteRange& range = ranges[i];
        if (range.Count == 0)
            continue;
        const std::string& first = lines[range.Start];
        if (!OutlineFileAltersCaption(first))
            continue;
        TOutlineNode& node = outline.Items(static_cast<std::int32_t>(i + 1));
        if (OutlineFileCaption(first) == node.Text())
            node.SetText(first);
    }
}

void ReadSetFiles(IFileSystem& fs, const std::string& base, const std::string (&paths)[3],
                  TOutline& outline, TStringList& lines, std::vector<NoteRange>& ranges,
                  SetReadReport* report) {
    auto pathOf = [&](DocumentFile file) -> const std::string& {
        return paths[static_cast<std::size_t>(file)];
    };
    {
        FileSource source(fs, pathOf(DocumentFile::Outline),
                          FormedName(base, DocumentFile::Outline));
        outline.LoadFromSource(source, MaxDocumentHeadings, report ? &report->outline : nullptr);
    }
    const std::int32_t headings = outline.ItemCount();
    if (headings == 0)
        throw EReadError(msg::FileReadError);

    {
        FileSource source(fs, pathOf(DocumentFile::Lines), FormedName(base, DocumentFile::Lines));
        lines.LoadFromSource(source, report ? &report->lines : nullptr);
    }

    TRecordFile file(RangeRecordSize, fs);
    file.Reset(pathOf(DocumentFile::Ranges), FormedName(base, DocumentFile::Ranges));
    ranges.clear();
    ranges.reserve(static_cast<std::size_t>(headings));
    for (std::int32_t i = 0; i < headings; ++i) {
        unsigned char record[RangeRecordSize];
        file.Read(record);
        const NoteRange range = DecodeRange(record);
        if (!RangeFitsLines(range, lines.Count()))
            throw EReadError(msg::FileReadError);
        ranges.push_back(range);
    }
    file.Close();

    RestoreCaptions(outline, lines, ranges);
    if (report) {
        const int fd =
            report->measureRangeFile ? fs.OpenForReading(pathOf(DocumentFile::Ranges)) : -1;
        if (fd >= 0) {
            report->rangeFileBytes = fs.FileSize(fd);
            fs.Close(fd);
        }
    }
}

// The files to read for the set under `base`, after an interrupted save is dealt
// with (Settle): finished where the folders can be written, otherwise read as
// committed, each file from its temporary where the rename is still to be done.
// A save found unfinished is settled under the exclusive lock.
InterruptedSave FilesToRead(IFileSystem& fs, const std::string& base, SetLock& lock,
                            std::string (&paths)[3], std::string& damaged) {
    std::vector<std::string> pending = CommitIds(fs, NamesBeside(fs, base), base);
    if (!pending.empty() && lock.Held()) {
        lock.MakeExclusive();
        pending = CommitIds(fs, NamesBeside(fs, base), base);
    }
    for (DocumentFile file : AllDocumentFiles)
        paths[static_cast<std::size_t>(file)] = FindDocumentFile(fs, base, file);
    InterruptedSave interrupted = InterruptedSave::None;
    for (const std::string& id : pending) {
        Settlement settled = Settle(fs, base, id);
        // Of several, the one that says most about the set is reported.
        interrupted = std::max(interrupted, settled.outcome);
        if (settled.outcome == InterruptedSave::Abandoned)
            damaged = settled.errorPath;
        for (std::size_t i = 0; i < 3; ++i)
            paths[i] = std::move(settled.paths[i]);
    }
    return interrupted;
}

} // namespace

InterruptedSave ReadDocumentSet(IFileSystem& fs, const std::string& base, TOutline& outline,
                                TStringList& lines, std::vector<NoteRange>& ranges,
                                SetReadReport* report) {
    SetLock lock(fs, base, false);
    std::string paths[3];
    std::string damaged;
    const InterruptedSave interrupted = FilesToRead(fs, base, lock, paths, damaged);
    if (report) {
        report->interrupted = interrupted;
        report->damagedTemporary = damaged;
    }
    ReadSetFiles(fs, base, paths, outline, lines, ranges, report);
    if (report && report->takeStamps)
        report->stamps = StampSet(fs, base);
    return interrupted;
}

} // namespace moriso
