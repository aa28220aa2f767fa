#include "files/document_set.h"

#include "files/file_names.h"
#include "files/formats.h"
#include "platform/errors.h"
#include "files/outline_file.h"
#include "platform/record_file.h"
#include "platform/text_source.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace moriso {

namespace {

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
    // committed. `names` lists `folder`; other folders are listed here.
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
                fs_.Unlink(path);
            }
        }
    }

    // Writes a text file's temporary; `produce` hands its bytes to the sink.
    template <typename Produce> void WriteText(DocumentFile file, Produce produce) {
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
        produce([&](const char* data, std::size_t size) {
            if (WriteAll(fs_, fd, data, size) != 0)
                throw EWriteError(msg::StreamWriteError);
        });
        // Its flush is waited for in FlushAll, once every file is on its way.
        fs_.StartFlush(fd);
        openTextFds_.push_back(fd);
    }

    void WriteRanges(const std::vector<NoteRange>& ranges) {
        const Target& t = TargetOf(DocumentFile::Ranges);
        if (t.resolveError != 0)
            RaiseInOutError(t.resolveError, t.path);
        ranges_ = std::make_unique<TRecordFile>(RangeRecordSize, fs_);
        ranges_->Rewrite(t.temp, CreateMode(t));
        createdTemps_.push_back(t.temp);
        if (const int rc = KeepPermissions(t); rc != 0)
            RaiseInOutError(-rc, t.temp);
        for (const NoteRange& range : ranges)
            ranges_->Write(EncodeRange(range).data());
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
        // The temporaries' names reach the disk before the marker that commits them.
        SyncFolders();
        const int fd = fs_.CreateForWriting(marker_, 0600);
        if (fd < 0)
            throw EFCreateError(msg::CannotCreateFile(marker_));
        markerCreated_ = true;
        if (fs_.Close(fd) != 0 || fs_.SyncFolder(FolderOf(marker_)) != 0)
            throw EWriteError(msg::StreamWriteError);
        // The marker is on the disk: from here the new set is the one that counts,
        // and whatever fails below is finished by the next load or save.
        committed_ = true;
        for (const Target& t : targets_) {
            const int rc = fs_.Rename(t.temp, t.path);
            if (rc != 0)
                RaiseInOutError(-rc, t.path);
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
// `base`, by their save ids. Normally none; one after an interrupted save.
std::vector<std::string> CommitIds(const std::vector<std::string>& names, const std::string& base) {
    std::vector<std::string> ids;
    for (const std::string& name : names)
        if (std::optional<std::string> id = SaveIdOf(name, base, MarkerKind))
            ids.push_back(std::move(*id));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Finishes the commit of the save `id`: renames the temporaries of that save
// that are still there, flushes the folders, and removes the marker. Raises the
// message of the step that fails; the marker then stays.
void FinishCommit(IFileSystem& fs, const std::string& base, const std::string& id) {
    std::set<std::string> folders;
    for (DocumentFile file : AllDocumentFiles) {
        const Target t = ResolveTarget(fs, base, file, id);
        folders.insert(FolderOf(t.path));
        FileInfo tempInfo;
        if (fs.Lstat(t.temp, tempInfo) != 0)
            continue; // renamed before the interruption
        const int rc = fs.Rename(t.temp, t.path);
        if (rc != 0)
            RaiseInOutError(-rc, t.path);
    }
    for (const std::string& folder : folders)
        if (fs.SyncFolder(folder) != 0)
            throw EWriteError(msg::StreamWriteError);
    const std::string marker = CommitMarkerFor(base, id);
    if (const int rc = fs.Unlink(marker); rc != 0 && rc != -ENOENT)
        RaiseInOutError(-rc, marker);
}

bool FolderWritable(IFileSystem& fs, const std::string& base) {
    if (fs.CheckWritable(FolderOf(base)) != 0)
        return false;
    for (DocumentFile file : AllDocumentFiles)
        if (fs.CheckWritable(FolderOf(ResolveTarget(fs, base, file, {}).path)) != 0)
            return false;
    return true;
}

} // namespace

void WriteDocumentSet(IFileSystem& fs, const std::string& base, const std::string& outline,
                      const TStringList& lines, const std::vector<NoteRange>& ranges) {
    const std::vector<std::string> names = NamesBeside(fs, base);
    for (const std::string& id : CommitIds(names, base))
        FinishCommit(fs, base, id);
    SaveTransaction save(fs, base);
    save.RemoveStrayTemporaries(FolderOf(base), names);
    save.WriteText(DocumentFile::Outline, [&](auto sink) { sink(outline.data(), outline.size()); });
    save.WriteText(DocumentFile::Lines, [&](auto sink) {
        LineFileWriter writer(sink);
        for (const std::string& line : lines.Lines())
            writer.Add(line);
        writer.Finish();
    });
    save.WriteRanges(ranges);
    save.FlushAll();
    save.Commit();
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

// The files to read for the set under `base`, after an interrupted save is dealt
// with: finished when the folders can be written, otherwise read as committed,
// each file from its temporary where the rename is still to be done.
InterruptedSave FilesToRead(IFileSystem& fs, const std::string& base, std::string (&paths)[3]) {
    const std::vector<std::string> pending = CommitIds(NamesBeside(fs, base), base);
    InterruptedSave interrupted = InterruptedSave::None;
    if (!pending.empty()) {
        if (FolderWritable(fs, base)) {
            for (const std::string& id : pending)
                FinishCommit(fs, base, id);
            interrupted = InterruptedSave::Finished;
        } else {
            interrupted = InterruptedSave::ReadUnfinished;
        }
    }
    for (DocumentFile file : AllDocumentFiles) {
        std::string& path = paths[static_cast<std::size_t>(file)];
        path = FindDocumentFile(fs, base, file);
        if (interrupted != InterruptedSave::ReadUnfinished)
            continue;
        for (const std::string& id : pending) {
            const Target t = ResolveTarget(fs, base, file, id);
            FileInfo info;
            if (fs.Lstat(t.temp, info) == 0)
                path = t.temp;
        }
    }
    return interrupted;
}

} // namespace

InterruptedSave ReadDocumentSet(IFileSystem& fs, const std::string& base, TOutline& outline,
                                TStringList& lines, std::vector<NoteRange>& ranges,
                                SetReadReport* report) {
    std::string paths[3];
    const InterruptedSave interrupted = FilesToRead(fs, base, paths);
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
        report->interrupted = interrupted;
        const int fd =
            report->measureRangeFile ? fs.OpenForReading(pathOf(DocumentFile::Ranges)) : -1;
        if (fd >= 0) {
            report->rangeFileBytes = fs.FileSize(fd);
            fs.Close(fd);
        }
    }
    return interrupted;
}

} // namespace moriso
