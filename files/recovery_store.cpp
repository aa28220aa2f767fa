#include "files/recovery_store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moriso {

namespace {

constexpr std::string_view RecoverySuffix = ".recovery";
constexpr std::string_view LockSuffix = ".lock";
constexpr std::string_view TemporarySuffix = ".tmp";

std::string LockPathOf(const std::string& recoveryPath) {
    return recoveryPath.substr(0, recoveryPath.size() - RecoverySuffix.size()) +
           std::string(LockSuffix);
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() > end.size() && s.substr(s.size() - end.size()) == end;
}

int MakeFolders(const std::string& folder) {
    // Each missing folder on the way is made for the user alone.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return -errno;
        if (slash == std::string::npos)
            break;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return -errno;
    return S_ISDIR(st.st_mode) ? 0 : -ENOTDIR;
}

// Opens (or creates) and locks a lock file without waiting: the descriptor, or
// -1 when another process holds it or it cannot be opened.
int TryLock(const std::string& path, bool create) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether `path` names the file open as `fd`.
bool NamesFile(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_ino == named.st_ino && held.st_dev == named.st_dev;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

long long ModifiedNs(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
}

} // namespace

std::string DefaultRecoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/moriso";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/moriso";
    return {};
}

Orphan::Orphan(std::string recoveryPath, int lockFd) : path_(std::move(recoveryPath)), lockFd_(lockFd) {}

Orphan::~Orphan() {
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

Orphan::Orphan(Orphan&& other) noexcept : path_(std::move(other.path_)), lockFd_(other.lockFd_) {
    other.lockFd_ = -1;
}

std::optional<RecoveryState> Orphan::Read(IFileSystem& fs) const {
    const int fd = fs.OpenForReading(path_);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char block[65536];
    for (;;) {
        const long n = fs.Read(fd, block, sizeof block);
        if (n < 0) {
            fs.Close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(block, static_cast<std::size_t>(n));
    }
    fs.Close(fd);
    return DecodeRecovery(bytes);
}

void Orphan::Remove(IFileSystem& fs) {
    fs.Unlink(path_ + std::string(TemporarySuffix));
    fs.Unlink(path_);
    fs.Unlink(LockPathOf(path_));
    fs.SyncFolder(FolderOf(path_));
}

std::string Orphan::KeepAside(IFileSystem& fs, long long seconds) {
    std::string aside = path_ + ".damaged-" + std::to_string(seconds);
    if (fs.Rename(path_, aside) != 0)
        return {};
    fs.Unlink(LockPathOf(path_));
    fs.SyncFolder(FolderOf(path_));
    return aside;
}

RecoveryStore::RecoveryStore(IFileSystem& fs, std::string folder) : fs_(fs), folder_(std::move(folder)) {}

RecoveryStore::~RecoveryStore() {
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

bool RecoveryStore::Claim(std::string& error) {
    if (folder_.empty() || folder_[0] != '/') {
        error = "no folder for recovery files (HOME is not set)";
        return false;
    }
    if (const int made = MakeFolders(folder_); made != 0) {
        error = InOutErrorMessage(-made, folder_);
        return false;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long stamp = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string base = folder_ + "/window-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(stamp) + "-" + std::to_string(attempt);
        const std::string lockPath = base + std::string(LockSuffix);
        // A name of our own: a file left under it is someone else's.
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error = InOutErrorMessage(errno, lockPath);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            error = InOutErrorMessage(errno, lockPath);
            ::close(fd);
            ::unlink(lockPath.c_str());
            return false;
        }
        // A start beside this one may have taken the new file for one left by a
        // window that is gone, and removed it, between the open and the lock: a
        // lock on a file without a name holds nothing, so take another name.
        if (!NamesFile(fd, lockPath)) {
            ::close(fd);
            continue;
        }
        lockFd_ = fd;
        lockPath_ = lockPath;
        path_ = base + std::string(RecoverySuffix);
        return true;
    }
    error = InOutErrorMessage(EEXIST, folder_);
    return false;
}

int RecoveryStore::Write(const RecoveryState& state) {
    if (!Claimed())
        return -ENOENT;
    const std::string bytes = EncodeRecovery(state);
    const std::string temporary = path_ + std::string(TemporarySuffix);
    const int fd = fs_.CreateForWriting(temporary, 0600);
    if (fd < 0)
        return fd;
    int result = WriteAll(fs_, fd, bytes.data(), bytes.size());
    if (result == 0)
        result = fs_.Sync(fd);
    const int closed = fs_.Close(fd);
    if (result == 0)
        result = closed;
    if (result == 0)
        result = fs_.Rename(temporary, path_);
    if (result != 0) {
        fs_.Unlink(temporary);
        return result;
    }
    return fs_.SyncFolder(folder_);
}

void RecoveryStore::Remove() {
    if (!Claimed())
        return;
    fs_.Unlink(path_ + std::string(TemporarySuffix));
    if (fs_.Unlink(path_) == 0)
        fs_.SyncFolder(folder_);
}

void RecoveryStore::Release() {
    if (!Claimed())
        return;
    Remove();
    fs_.Unlink(lockPath_);
    ::close(lockFd_);
    lockFd_ = -1;
    path_.clear();
    lockPath_.clear();
}

std::vector<Orphan> RecoveryStore::Orphans() {
    std::vector<Orphan> found;
    std::vector<std::string> names;
    if (folder_.empty() || fs_.ListFolder(folder_, names) != 0)
        return found;
    std::vector<std::pair<long long, std::string>> candidates;
    for (const std::string& name : names) {
        if (EndsWith(name, LockSuffix) && name.starts_with("window-")) {
            RemoveIfStale(folder_ + "/" + name);
            continue;
        }
        if (EndsWith(name, LockSuffix) && name.starts_with("open-")) {
            // A claim no window holds: left by one that was killed.
            const std::string path = folder_ + "/" + name;
            if (const int fd = TryLock(path, false); fd >= 0) {
                ::unlink(path.c_str());
                ::close(fd);
            }
            continue;
        }
        if (!EndsWith(name, RecoverySuffix))
            continue;
        const std::string path = folder_ + "/" + name;
        if (path == path_)
            continue;
        candidates.emplace_back(ModifiedNs(path), path);
    }
    std::sort(candidates.begin(), candidates.end());
    for (auto& [modified, path] : candidates) {
        // A lock file that is gone means its window is gone too; make one to hold.
        const int fd = TryLock(LockPathOf(path), true);
        if (fd >= 0)
            found.emplace_back(std::move(path), fd);
    }
    return found;
}

void RecoveryStore::RemoveIfStale(const std::string& lockPath) {
    const std::string recoveryPath =
        lockPath.substr(0, lockPath.size() - LockSuffix.size()) + std::string(RecoverySuffix);
    if (lockPath == lockPath_ || Exists(recoveryPath))
        return;
    const int fd = TryLock(lockPath, false);
    if (fd < 0)
        return;
    // Locked here, so its window is gone; it wrote its recovery file only while
    // it held the lock, so none can come now. A write it was killed in may have
    // left the file it writes beside it.
    if (!Exists(recoveryPath)) {
        fs_.Unlink(recoveryPath + std::string(TemporarySuffix));
        fs_.Unlink(lockPath);
    }
    ::close(fd);
}

} // namespace moriso

namespace moriso {

namespace {

// The document's name with its folder resolved, so that two ways of naming the
// same folder find the same claim.
std::string CanonicalBase(const std::string& basePath) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(FolderOf(basePath), error);
    if (error)
        return basePath;
    return folder.string() + "/" + NameOf(basePath);
}

} // namespace

bool DocumentClaim::Take(const std::string& basePath) {
    const std::string canonical = CanonicalBase(basePath);
    if (fd_ >= 0 && canonical == held_)
        return false;
    Release();
    if (folder_.empty() || MakeFolders(folder_) != 0)
        return false;
    char name[32];
    std::snprintf(name, sizeof name, "open-%016llx.lock",
                  static_cast<unsigned long long>(Hash64(canonical.data(), canonical.size())));
    const std::string path = folder_ + "/" + name;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        // Exclusive succeeds only when no other window holds the claim; either
        // way this window then holds it shared, beside the others.
        const bool alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::flock(fd, LOCK_SH);
        // The last window on the document removes the file as it goes; when it
        // did so between the open and the lock here, this lock is on a file
        // without a name, which no window meets: open the name again.
        if (!NamesFile(fd, path)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        held_ = canonical;
        path_ = path;
        return !alone;
    }
    return false;
}

void DocumentClaim::Release() {
    if (fd_ < 0)
        return;
    // No other window holds it: the claim goes with its file.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        ::unlink(path_.c_str());
    ::close(fd_);
    path_.clear();
    fd_ = -1;
    held_.clear();
}

} // namespace moriso
