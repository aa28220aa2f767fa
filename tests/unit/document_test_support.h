#pragma once
// Shared by the document tests: a scratch folder with a Japanese name, byte-level
// file helpers, a document model to install into and read out of a TMain, and a
// file system that fails or dies on command.

#include "platform/file_system.h"
#include "support/memory_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace moriso::testing {

// "メモ" and "文書" in UTF-8, for folder names; note text stays code page 932.
inline const std::string MemoFolder = "\xE3\x83\xA1\xE3\x83\xA2";
inline const std::string DocumentsFolder = "\xE6\x96\x87\xE6\x9B\xB8";
// Code page 932 text: "見出し" (heading), "本文" (body), "ソ" (its trail byte is "\").
inline const std::string Midashi = "\x8C\xA9\x8F\x6F\x82\xB5";
inline const std::string Honbun = "\x96\x7B\x95\xB6";
inline const std::string So = "\x83\x5C";

// A folder that is removed with everything in it at the end of the test.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("moriso-" + DocumentsFolder + "-XXXXXX"))
                .string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        path_ = root_ + "/" + MemoFolder;
        std::filesystem::create_directory(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder with the Japanese name inside the scratch root.
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Names of the folder's entries, sorted.
    // The folder's names, less the lock files that sets keep beside them (tests
    // that look for one name it).
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            const std::string name = e.path().filename().string();
            if (name.size() < 12 || name.compare(name.size() - 12, 12, ".moriso-lock") != 0)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string root_;
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The three files of a set, as bytes.
struct SetBytes {
    std::string outline, lines, ranges;
    bool operator==(const SetBytes&) const = default;
};

inline SetBytes ReadSet(const std::string& base) {
    return {ReadBytes(base + ".Trr"), ReadBytes(base + ".Txt"), ReadBytes(base + ".DAT")};
}

inline void WriteSet(const std::string& base, const SetBytes& set) {
    WriteBytes(base + ".Trr", set.outline);
    WriteBytes(base + ".Txt", set.lines);
    WriteBytes(base + ".DAT", set.ranges);
}

inline std::string Records(std::initializer_list<std::pair<int, int>> ranges) {
    std::string out;
    for (const auto& [start, count] : ranges) {
        const auto s = static_cast<std::uint16_t>(start);
        const auto c = static_cast<std::uint16_t>(count);
        out += static_cast<char>(s & 0xFF);
        out += static_cast<char>(s >> 8);
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// A document as the user sees it: headings in heading order.
struct Heading {
    int level = 1;
    std::string caption;
    std::vector<std::string> note;
    bool operator==(const Heading&) const = default;
};
using HeadingList = std::vector<Heading>;

inline std::ostream& operator<<(std::ostream& os, const Heading& h) {
    os << "{" << h.level << " '" << h.caption << "' [";
    for (const auto& line : h.note)
        os << "'" << line << "' ";
    return os << "]}";
}

// Replaces the document in `app` by `doc`, as if it had been typed: the outline,
// NoteStore in heading order, the ranges, heading 1 shown in the editor.
inline void Install(MemoryApp& app, const HeadingList& doc) {
    TMain& main = app.main;
    app.note.Clear();
    main.Doc().NoteStore->Clear();
    main.Doc().FreeAllRanges();
    std::string outline;
    for (const Heading& h : doc)
        outline += std::string(static_cast<std::size_t>(h.level - 1), '\t') + "x\r\n";
    main.Doc().olTree.LoadFromBytes(outline);
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const auto item = static_cast<std::int32_t>(i + 1);
        main.Doc().olTree.Items(item).SetText(doc[i].caption);
        NoteRange range;
        range.Start = static_cast<std::int16_t>(main.Doc().NoteStore->Count());
        range.Count = static_cast<std::int16_t>(doc[i].note.size());
        main.Doc().olTree.Items(item).SetData(range);
        for (const auto& line : doc[i].note)
            main.Doc().NoteStore->Add(line);
    }
    main.ShowNote();
}

// The document `app` holds, read through its ranges.
inline HeadingList Snapshot(MemoryApp& app) {
    HeadingList doc;
    for (std::int32_t i = 1; i <= app.main.Doc().olTree.ItemCount(); ++i) {
        TOutlineNode& node = app.main.Doc().olTree.Items(i);
        doc.push_back({node.Level(), node.Text(), app.StoredNote(i)});
    }
    return doc;
}

// The failures `app` showed since the last call, then forgets them.
inline std::vector<std::string> TakeFailures(MemoryApp& app) {
    std::vector<std::string> shown = std::move(app.failures.shown);
    app.failures.shown.clear();
    return shown;
}

// One call that reached the file system.
struct FsCall {
    enum class Op {
        OpenForReading,
        CreateForWriting,
        Read,
        Write,
        Sync,
        Close,
        Rename,
        Unlink,
        Chmod,
        SyncFolder,
        CheckWritable
    };
    Op op;
    std::string path; // for a call on a descriptor, the path it was opened with
    std::size_t size = 0;
};

// The real file system with a hook before every call that changes something or
// opens a file: the hook sees the call and returns 0 to let it through, or a
// negated error number to fail it. Writes may also be cut short to model a disk
// that fills up: after `diskBytesLeft` bytes every write takes what is left.
class FaultFileSystem : public ForwardingFileSystem {
public:
    std::function<int(const FsCall&)> before;
    long long diskBytesLeft = -1; // unlimited
    std::vector<FsCall> calls;
    std::map<std::string, long long> bytesRead; // by the path a file was opened with

    int OpenForReading(const std::string& path) override {
        if (int rc = Check({FsCall::Op::OpenForReading, path}))
            return rc;
        return Track(ForwardingFileSystem::OpenForReading(path), path);
    }
    int CreateForWriting(const std::string& path, unsigned mode) override {
        if (int rc = Check({FsCall::Op::CreateForWriting, path}))
            return rc;
        return Track(ForwardingFileSystem::CreateForWriting(path, mode), path);
    }
    long Read(int fd, void* buffer, std::size_t size) override {
        if (int rc = Check({FsCall::Op::Read, PathOf(fd), size}))
            return rc;
        const long n = ForwardingFileSystem::Read(fd, buffer, size);
        if (n > 0)
            bytesRead[PathOf(fd)] += n;
        return n;
    }
    long Write(int fd, const void* data, std::size_t size) override {
        if (int rc = Check({FsCall::Op::Write, PathOf(fd), size}))
            return rc;
        if (diskBytesLeft >= 0) {
            if (diskBytesLeft == 0)
                return -ENOSPC;
            size = std::min<std::size_t>(size, static_cast<std::size_t>(diskBytesLeft));
        }
        const long n = ForwardingFileSystem::Write(fd, data, size);
        if (n > 0 && diskBytesLeft >= 0)
            diskBytesLeft -= n;
        return n;
    }
    int Sync(int fd) override {
        if (int rc = Check({FsCall::Op::Sync, PathOf(fd)}))
            return rc;
        return ForwardingFileSystem::Sync(fd);
    }
    int Close(int fd) override {
        const std::string path = PathOf(fd);
        paths_.erase(fd);
        const int rc = ForwardingFileSystem::Close(fd);
        if (int injected = Check({FsCall::Op::Close, path}))
            return injected;
        return rc;
    }
    int Rename(const std::string& from, const std::string& to) override {
        if (int rc = Check({FsCall::Op::Rename, from + " -> " + to}))
            return rc;
        return ForwardingFileSystem::Rename(from, to);
    }
    int Unlink(const std::string& path) override {
        if (int rc = Check({FsCall::Op::Unlink, path}))
            return rc;
        return ForwardingFileSystem::Unlink(path);
    }
    int Chmod(const std::string& path, unsigned mode) override {
        if (int rc = Check({FsCall::Op::Chmod, path}))
            return rc;
        return ForwardingFileSystem::Chmod(path, mode);
    }
    int SyncFolder(const std::string& folder) override {
        if (int rc = Check({FsCall::Op::SyncFolder, folder}))
            return rc;
        return ForwardingFileSystem::SyncFolder(folder);
    }
    int CheckWritable(const std::string& path) override {
        if (int rc = Check({FsCall::Op::CheckWritable, path}))
            return rc;
        return ForwardingFileSystem::CheckWritable(path);
    }

    // Calls of one kind whose path contains `part`.
    int Count(FsCall::Op op, const std::string& part = "") const {
        int n = 0;
        for (const FsCall& c : calls)
            if (c.op == op && c.path.find(part) != std::string::npos)
                ++n;
        return n;
    }

private:
    int Check(const FsCall& call) {
        calls.push_back(call);
        return before ? before(call) : 0;
    }
    int Track(int fd, const std::string& path) {
        if (fd >= 0)
            paths_[fd] = path;
        return fd;
    }
    std::string PathOf(int fd) const {
        const auto it = paths_.find(fd);
        return it == paths_.end() ? std::string() : it->second;
    }
    std::map<int, std::string> paths_;
};

// `text` with the save id in every temporary's or marker's name written as "ID".
inline std::string WithoutSaveIds(const std::string& text) {
    static const std::regex id("\\.[0-9a-f]{16}(\\.moriso-)");
    return std::regex_replace(text, id, ".ID$1");
}

inline bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace moriso::testing
