/*
 * Implements IFileSystem on Linux calls; the path operations here report failure as a negative
 * errno value. SystemFs forwards descriptor work to the shared SystemFileCalls object and does the
 * path work itself, and SystemFileSystem hands out one shared instance. CheckWritable and
 * CheckRename only probe, so a caller can learn of a refusal before changing anything, though the
 * real operation may still fail later. OpenLockFile yields the descriptor that TryLock locks;
 * closing it gives up the lock.
 */
#include "platform/file_system.h"

#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace moriso {

namespace {

// Must receive the system call's result directly: errno is read here, and another call in between
// could overwrite it.
int Result(int rc) {
    return rc == 0 ? 0 : -errno;
}

// Whether the process may remove and replace others' entries in sticky folders.
bool MayOverrideOwners() {
    // Version 3 of this call fills two 32-bit words, hence the array of 2, and pid 0 means the
    // calling thread. CAP_FOWNER is 3, so bit 3 of word 0 is tested below.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return ::geteuid() == 0;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// The entry at `path` itself; false when there is none.
bool StatEntry(const std::string& path, struct statx& st, int& error) {
    // Links are not followed because rename replaces the link itself, not the file it points to.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_MODE | STATX_UID | STATX_MNT_ID, &st) == 0)
        return true;
    error = errno;
    return false;
}

bool Attribute(const struct statx& st, std::uint64_t attribute) {
    // The mask tells which attributes the file system reports at all; one it does not report
    // counts as unset.
    return (st.stx_attributes_mask & attribute) != 0 && (st.stx_attributes & attribute) != 0;
}

class SystemFs final : public IFileSystem {
public:
    int OpenForReading(const std::string& path) override { return calls_.OpenForReading(path); }
    int CreateForWriting(const std::string& path, unsigned mode) override {
        return calls_.CreateForWriting(path, mode);
    }
    long Read(int fd, void* buffer, std::size_t size) override {
        return calls_.Read(fd, buffer, size);
    }
    long Write(int fd, const void* data, std::size_t size) override {
        return calls_.Write(fd, data, size);
    }
    int StartFlush(int fd) override { return calls_.StartFlush(fd); }
    int Sync(int fd) override { return calls_.Sync(fd); }
    int Close(int fd) override { return calls_.Close(fd); }

    int Lstat(const std::string& path, FileInfo& info) override {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            return -errno;
        info.isLink = S_ISLNK(st.st_mode);
        info.isFolder = S_ISDIR(st.st_mode);
        // Keeps the permission, set-id and sticky bits and drops the file type, so the value can
        // be passed to Chmod.
        info.mode = st.st_mode & 07777;
        info.uid = st.st_uid;
        info.gid = st.st_gid;
        info.size = static_cast<long long>(st.st_size);
        // Seconds and nanoseconds become one count: 2 s and 5 ns give 2,000,000,005.
        info.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
        return 0;
    }
    int ReadLink(const std::string& path, std::string& target) override {
        std::string buffer(256, '\0');
        for (;;) {
            const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
            if (n < 0)
                return -errno;
            // readlink cuts a long target silently and adds no terminator, so a full buffer may
            // hold only part of it. A 256-byte target fills the first buffer and is read again
            // with 512.
            if (static_cast<std::size_t>(n) < buffer.size()) {
                buffer.resize(static_cast<std::size_t>(n));
                target = std::move(buffer);
                return 0;
            }
            buffer.resize(buffer.size() * 2);
        }
    }
    int ListFolder(const std::string& folder, std::vector<std::string>& names) override {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return -errno;
        names.clear();
        // readdir returns null both at the end and on failure; only errno tells them apart. After
        // a failure `names` holds the entries read so far.
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        const int error = errno;
        ::closedir(dir);
        return -error;
    }
    int Rename(const std::string& from, const std::string& to) override {
        return Result(::rename(from.c_str(), to.c_str()));
    }
    int Unlink(const std::string& path) override { return Result(::unlink(path.c_str())); }
    int Chmod(const std::string& path, unsigned mode) override {
        return Result(::chmod(path.c_str(), static_cast<mode_t>(mode)));
    }
    int Chown(const std::string& path, unsigned uid, unsigned gid) override {
        return Result(::chown(path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid)));
    }
    // Flushes the folder's entries, so that a rename or a new file in it survives a crash; the
    // file's own data needs Sync.
    int SyncFolder(const std::string& folder) override {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return -errno;
        int rc = 0;
        while ((rc = ::fsync(fd)) != 0 && errno == EINTR) {
        }
        const int result = rc == 0 ? 0 : -errno;
        ::close(fd);
        // Some file systems cannot flush a folder; their entries are as durable as they get.
        return result == -EINVAL ? 0 : result;
    }

    long long FileSize(int fd) override {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -errno;
    }

    int CheckWritable(const std::string& path) override {
        return Result(::access(path.c_str(), W_OK));
    }

    // Foretells whether a rename onto `to` would be refused, without touching either entry. The
    // folder of `to` must allow writing and searching, since a rename changes the folder and not
    // the file replaced.
    int CheckRename(const std::string& from, const std::string& to) override {
        const std::string folderPath = FolderOf(to);
        if (::access(folderPath.c_str(), W_OK | X_OK) != 0)
            return -errno;
        struct statx folder {
        }, source{}, target{};
        int error = 0;
        if (!StatEntry(folderPath, folder, error) || !StatEntry(from, source, error))
            return -error;
        if (Attribute(folder, STATX_ATTR_IMMUTABLE) || Attribute(folder, STATX_ATTR_APPEND))
            return -EPERM;
        // With no entry at `to` nothing is replaced, so the checks on the target's attributes,
        // mount and owner do not apply.
        if (!StatEntry(to, target, error))
            return error == ENOENT ? 0 : -error;
        if (Attribute(target, STATX_ATTR_IMMUTABLE) || Attribute(target, STATX_ATTR_APPEND))
            return -EPERM;
        // A file bind-mounted over the name is on a mount of its own.
        if ((source.stx_mask & target.stx_mask & STATX_MNT_ID) != 0 &&
            source.stx_mnt_id != target.stx_mnt_id)
            return -EXDEV;
        // In a sticky folder only the owner of the file or of the folder may
        // replace it, whatever the folder's mode says.
        const uid_t user = ::geteuid();
        if ((folder.stx_mode & S_ISVTX) != 0 && target.stx_uid != user && folder.stx_uid != user &&
            !MayOverrideOwners())
            return -EPERM;
        return 0;
    }

    int OpenLockFile(const std::string& path) override {
        // O_NONBLOCK and O_NOFOLLOW: a FIFO or a link put in the lock file's
        // place neither hangs the program nor makes it create a file elsewhere.
        constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0666);
        // An existing lock file the user may not write can still be locked, as flock accepts a
        // read-only descriptor. This second open has no O_CREAT, so it fails if the file is
        // missing.
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(path.c_str(), O_RDONLY | flags);
        if (fd < 0)
            return -errno;
        struct stat st {};
        // A non-blocking open can succeed on a FIFO, so the type is checked on the open descriptor
        // itself.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return -EINVAL;
        }
        return fd;
    }

    int TryLock(int fd, bool exclusive) override {
        int rc = 0;
        // LOCK_NB makes a lock held elsewhere return at once as -EWOULDBLOCK; only an interrupted
        // call is repeated.
        while ((rc = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB)) != 0 &&
               errno == EINTR) {
        }
        return rc == 0 ? 0 : -errno;
    }

private:
    IFileCalls& calls_ = SystemFileCalls();
};

} // namespace

IFileSystem& SystemFileSystem() {
    static SystemFs fs;
    return fs;
}

// Repeats short writes until all bytes are out: for 10 bytes, a write of 4 is followed by one for
// the other 6. On failure the bytes already written stay in the file.
int WriteAll(IFileSystem& fs, int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const long n = fs.Write(fd, data + done, size - done);
        if (n < 0)
            return static_cast<int>(n);
        // A write that takes nothing is reported as a full disk; going on would loop forever.
        if (n == 0)
            return -ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d", so the result is never empty
// and can be opened as a folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A path that ends in a slash gives an empty name.
std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace moriso
