/*
 * Reading starts at OpenForReading, which returns an index into open_ as the descriptor; Read and
 * FileSize look that index up. Each open has its own position but shares the bytes held in files.
 * Calls that would change a file or folder fail with a negated error number, while flushing,
 * locking and closing have nothing to do and return 0.
 */
#pragma once
// A read-only file system held in memory: a document set read exactly as
// LoadDocument reads it, without touching the disk (a restored recovery file,
// the fuzz targets).

#include "platform/file_system.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace moriso {

class MemoryFileSystem final : public IFileSystem {
public:
    std::map<std::string, std::string> files;

    int OpenForReading(const std::string& path) override {
        const auto it = files.find(path);
        if (it == files.end())
            return -ENOENT;
        // Points at the map's own string: adding other files leaves it valid, but this entry must
        // not be erased while the descriptor is in use. Close removes nothing from open_, so a
        // number is never given out twice.
        open_.push_back({&it->second, 0});
        return static_cast<int>(open_.size() - 1);
    }
    int CreateForWriting(const std::string&, unsigned) override { return -EROFS; }
    long Read(int fd, void* buffer, std::size_t size) override {
        // at() throws std::out_of_range for a number not given out.
        Open& f = open_.at(static_cast<std::size_t>(fd));
        // A 10-byte file read 4 bytes at a time gives 4, 4, 2, then 0 at the end.
        const std::size_t n = std::min(size, f.data->size() - f.pos);
        std::memcpy(buffer, f.data->data() + f.pos, n);
        f.pos += n;
        return static_cast<long>(n);
    }
    long Write(int, const void*, std::size_t) override { return -EBADF; }
    int StartFlush(int) override { return 0; }
    int Sync(int) override { return 0; }
    int Close(int) override { return 0; }
    int Lstat(const std::string& path, FileInfo& info) override {
        if (!files.count(path))
            return -ENOENT;
        info = FileInfo{};
        info.mode = 0444;
        return 0;
    }
    int ReadLink(const std::string&, std::string&) override { return -EINVAL; }
    int ListFolder(const std::string& folder, std::vector<std::string>& names) override {
        names.clear();
        // A folder that no path lies in gives an empty list and 0, not -ENOENT.
        for (const auto& [path, data] : files)
            if (FolderOf(path) == folder)
                names.push_back(NameOf(path));
        return 0;
    }
    int Rename(const std::string&, const std::string&) override { return -EROFS; }
    int Unlink(const std::string&) override { return -EROFS; }
    int Chmod(const std::string&, unsigned) override { return -EROFS; }
    int Chown(const std::string&, unsigned, unsigned) override { return -EROFS; }
    int SyncFolder(const std::string&) override { return 0; }
    int CheckWritable(const std::string&) override { return -EROFS; }
    int CheckRename(const std::string&, const std::string&) override { return -EROFS; }
    int OpenLockFile(const std::string&) override { return -EROFS; }
    int TryLock(int, bool) override { return 0; }
    long long FileSize(int fd) override {
        return static_cast<long long>(open_.at(static_cast<std::size_t>(fd)).data->size());
    }

private:
    struct Open {
        const std::string* data;
        std::size_t pos;
    };
    std::vector<Open> open_;
};

} // namespace moriso
