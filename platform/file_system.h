#pragma once
// The file layer under the document set: every file-system call that saving and
// loading make goes through IFileSystem, so that tests can make any of them fail
// (a full disk midway, a crash at a chosen call) without touching the real disk.

#include "platform/record_file.h"

#include <string>
#include <vector>

namespace moriso {

struct FileInfo {
    bool isLink = false;
    bool isFolder = false;
    unsigned mode = 0; // permission bits
    unsigned uid = 0;
    unsigned gid = 0;
    long long size = 0;
    // Last modification, nanoseconds since the epoch.
    long long modifiedNs = 0;
};

// Results as in IFileCalls: 0 (or a count) on success, the negated error number on failure.
class IFileSystem : public IFileCalls {
public:
    // The entry itself, a symbolic link not followed.
    virtual int Lstat(const std::string& path, FileInfo& info) = 0;
    virtual int ReadLink(const std::string& path, std::string& target) = 0;
    // The names in a folder, "." and ".." left out.
    virtual int ListFolder(const std::string& folder, std::vector<std::string>& names) = 0;
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    virtual int Unlink(const std::string& path) = 0;
    virtual int Chmod(const std::string& path, unsigned mode) = 0;
    virtual int Chown(const std::string& path, unsigned uid, unsigned gid) = 0;
    // Flushes a folder's entries (creations, renames, removals) to the disk.
    virtual int SyncFolder(const std::string& folder) = 0;
    // The size of an open file in bytes, or the negated error number.
    virtual long long FileSize(int fd) = 0;
    // 0 when the user may write to the file at `path`, else the negated error number.
    virtual int CheckWritable(const std::string& path) = 0;
    // 0 when this process may rename `from` over `to` (two names in one folder),
    // else the negated error number the rename would fail with, found without
    // renaming: -EACCES or -EROFS for a folder that cannot be written, -EPERM in
    // a sticky folder for a `to` of another owner, or for an immutable or
    // append-only file, -EXDEV when `to` is on another mount than `from`.
    virtual int CheckRename(const std::string& from, const std::string& to) = 0;
    // Opens the lock file at `path`, created (mode 0666 less the umask) where the
    // folder allows it, for TryLock; a descriptor to Close, or the negated error
    // number (-EACCES or -EROFS when it neither exists nor can be made).
    virtual int OpenLockFile(const std::string& path) = 0;
    // Takes the lock of an open lock file without waiting, shared or exclusive,
    // for as long as the descriptor stays open (an exclusive lock asked for on a
    // descriptor holding a shared one replaces it). 0; -EWOULDBLOCK while
    // another open of the file holds a lock that conflicts; -ENOLCK, -EOPNOTSUPP,
    // -EINVAL or -EBADF where the file system keeps no locks.
    virtual int TryLock(int fd, bool exclusive) = 0;
};

// The real file system.
IFileSystem& SystemFileSystem();

// Passes every call to another file system; tests override what they make fail.
class ForwardingFileSystem : public IFileSystem {
public:
    explicit ForwardingFileSystem(IFileSystem& inner = SystemFileSystem()) : inner_(inner) {}
    int OpenForReading(const std::string& path) override { return inner_.OpenForReading(path); }
    int CreateForWriting(const std::string& path, unsigned mode) override {
        return inner_.CreateForWriting(path, mode);
    }
    long Read(int fd, void* buffer, std::size_t size) override {
        return inner_.Read(fd, buffer, size);
    }
    long Write(int fd, const void* data, std::size_t size) override {
        return inner_.Write(fd, data, size);
    }
    int StartFlush(int fd) override { return inner_.StartFlush(fd); }
    int Sync(int fd) override { return inner_.Sync(fd); }
    int Close(int fd) override { return inner_.Close(fd); }
    int Lstat(const std::string& path, FileInfo& info) override { return inner_.Lstat(path, info); }
    int ReadLink(const std::string& path, std::string& target) override {
        return inner_.ReadLink(path, target);
    }
    int ListFolder(const std::string& folder, std::vector<std::string>& names) override {
        return inner_.ListFolder(folder, names);
    }
    int Rename(const std::string& from, const std::string& to) override {
        return inner_.Rename(from, to);
    }
    int Unlink(const std::string& path) override { return inner_.Unlink(path); }
    int Chmod(const std::string& path, unsigned mode) override { return inner_.Chmod(path, mode); }
    int Chown(const std::string& path, unsigned uid, unsigned gid) override {
        return inner_.Chown(path, uid, gid);
    }
    int SyncFolder(const std::string& folder) override { return inner_.SyncFolder(folder); }
    long long FileSize(int fd) override { return inner_.FileSize(fd); }
    int CheckWritable(const std::string& path) override { return inner_.CheckWritable(path); }
    int CheckRename(const std::string& from, const std::string& to) override {
        return inner_.CheckRename(from, to);
    }
    int OpenLockFile(const std::string& path) override { return inner_.OpenLockFile(path); }
    int TryLock(int fd, bool exclusive) override { return inner_.TryLock(fd, exclusive); }

private:
    IFileSystem& inner_;
};

// Writes every byte, retrying partial writes; 0, or -ENOSPC when the file system
// takes no more bytes, or the negated error number.
int WriteAll(IFileSystem& fs, int fd, const char* data, std::size_t size);

// The folder part of a path ("." when it has none, "/" for the root's entries).
std::string FolderOf(const std::string& path);
// The last component of a path.
std::string NameOf(const std::string& path);

} // namespace moriso
