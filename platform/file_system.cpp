#include "platform/file_system.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moriso {

namespace {

int Result(int rc) {
    return rc == 0 ? 0 : -errno;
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
        info.mode = st.st_mode & 07777;
        info.uid = st.st_uid;
        info.gid = st.st_gid;
        return 0;
    }
    int ReadLink(const std::string& path, std::string& target) override {
        std::string buffer(256, '\0');
        for (;;) {
            const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
            if (n < 0)
                return -errno;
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

private:
    IFileCalls& calls_ = SystemFileCalls();
};

} // namespace

IFileSystem& SystemFileSystem() {
    static SystemFs fs;
    return fs;
}

int WriteAll(IFileSystem& fs, int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const long n = fs.Write(fd, data + done, size - done);
        if (n < 0)
            return static_cast<int>(n);
        if (n == 0)
            return -ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace moriso
