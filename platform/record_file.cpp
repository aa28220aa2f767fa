#include "platform/record_file.h"

#include "platform/errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moriso {

namespace {

// Large enough that a range file of 32767 records takes two system calls.
constexpr std::size_t BufferBytes = std::size_t{64} * 1024;

class SystemCalls final : public IFileCalls {
public:
    int OpenForReading(const std::string& path) override {
        // O_NONBLOCK lets a FIFO open at once, to be refused below; on a regular
        // file it only keeps a read from waiting for data that never comes.
        const int fd =
            Retry([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
        if (fd < 0)
            return fd;
        struct stat st {};
        const int kind = ::fstat(fd, &st) != 0 ? -errno
                         : S_ISREG(st.st_mode) ? 0
                         : S_ISDIR(st.st_mode) ? -EISDIR
                                               : -ESPIPE;
        if (kind != 0) {
            ::close(fd);
            return kind;
        }
        return fd;
    }
    int CreateForWriting(const std::string& path, unsigned mode) override {
        return Retry([&] {
            return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          static_cast<mode_t>(mode));
        });
    }
    long Read(int fd, void* buffer, std::size_t size) override {
        return Retry([&] { return ::read(fd, buffer, size); });
    }
    long Write(int fd, const void* data, std::size_t size) override {
        return Retry([&] { return ::write(fd, data, size); });
    }
    int StartFlush(int fd) override {
        return Retry([&] { return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); });
    }
    int Sync(int fd) override {
        return Retry([&] { return ::fsync(fd); });
    }
    int Close(int fd) override {
        // Linux releases the descriptor even when close reports EINTR: never retry it.
        return ::close(fd) == 0 ? 0 : -errno;
    }

private:
    template <typename Call> static auto Retry(Call call) -> decltype(call()) {
        for (;;) {
            const auto result = call();
            if (result >= 0)
                return result;
            if (errno != EINTR)
                return -errno;
        }
    }
};

bool FolderExists(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

IFileCalls& SystemFileCalls() {
    static SystemCalls calls;
    return calls;
}

std::string InOutErrorMessage(int errorCode, const std::string& path) {
    switch (errorCode) {
    case ENOENT:
        return FolderExists(path) ? msg::FileNotFound : msg::InvalidFileName;
    case ENOTDIR:
    case ENAMETOOLONG:
        return msg::InvalidFileName;
    case EMFILE:
    case ENFILE:
        return msg::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
        return msg::AccessDenied;
    case ENODEV:
    case ENXIO:
        return msg::InvalidDrive;
    case ENOSPC:
    case EDQUOT:
        return msg::DiskFull;
    default:
        return msg::IoError(errorCode);
    }
}

void RaiseInOutError(int errorCode, const std::string& path) {
    throw EInOutError(errorCode, InOutErrorMessage(errorCode, path));
}

TRecordFile::TRecordFile(std::size_t recordSize, IFileCalls& calls)
    : recordSize_(recordSize), calls_(calls) {}

TRecordFile::~TRecordFile() {
    if (fd_ >= 0)
        calls_.Close(fd_);
}

void TRecordFile::Rewrite(const std::string& fileName, unsigned mode) {
    if (fd_ >= 0)
        Close();
    const int fd = calls_.CreateForWriting(fileName, mode);
    if (fd < 0)
        RaiseInOutError(-fd, fileName);
    fileName_ = fileName;
    fd_ = fd;
    writing_ = true;
    buffer_.clear();
    buffer_.reserve(BufferBytes);
}

void TRecordFile::Reset(const std::string& fileName, const std::string& shownName) {
    if (fd_ >= 0)
        Close();
    const int fd = calls_.OpenForReading(fileName);
    if (fd == -EISDIR || fd == -ESPIPE || fd == -ELOOP)
        throw EFOpenError(msg::CannotOpenFile(shownName.empty() ? fileName : shownName));
    // A missing file is named, as the other files of a set are when they fail.
    if (fd == -ENOENT && InOutErrorMessage(ENOENT, fileName) == msg::FileNotFound)
        throw EInOutError(ENOENT, msg::FileNotFoundNamed(shownName.empty() ? fileName : shownName));
    if (fd < 0)
        RaiseInOutError(-fd, fileName);
    fileName_ = fileName;
    fd_ = fd;
    writing_ = false;
    buffer_.clear();
    readPos_ = 0;
    endOfFile_ = false;
}

void TRecordFile::Write(const void* record) {
    if (fd_ < 0 || !writing_)
        RaiseInOutError(EBADF, fileName_);
    if (buffer_.size() + recordSize_ > BufferBytes)
        FlushBuffer();
    const auto* bytes = static_cast<const unsigned char*>(record);
    buffer_.insert(buffer_.end(), bytes, bytes + recordSize_);
}

void TRecordFile::Read(void* record) {
    if (fd_ < 0 || writing_)
        RaiseInOutError(EBADF, fileName_);
    while (buffer_.size() - readPos_ < recordSize_ && !endOfFile_) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(readPos_));
        readPos_ = 0;
        const std::size_t had = buffer_.size();
        buffer_.resize(had + BufferBytes);
        const long n = calls_.Read(fd_, buffer_.data() + had, BufferBytes);
        buffer_.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n < 0)
            RaiseInOutError(static_cast<int>(-n), fileName_);
        if (n == 0)
            endOfFile_ = true;
    }
    if (buffer_.size() - readPos_ < recordSize_)
        throw EInOutError(0, msg::ReadBeyondEnd);
    std::memcpy(record, buffer_.data() + readPos_, recordSize_);
    readPos_ += recordSize_;
}

void TRecordFile::FlushBuffer() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const long n = calls_.Write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            buffer_.clear();
            RaiseInOutError(static_cast<int>(-n), fileName_);
        }
        if (n == 0) {
            buffer_.clear();
            throw EInOutError(ENOSPC, msg::DiskFull);
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void TRecordFile::StartFlush() {
    if (fd_ < 0)
        RaiseInOutError(EBADF, fileName_);
    if (writing_)
        FlushBuffer();
    // Only a head start: whatever fails here, Sync reports.
    calls_.StartFlush(fd_);
}

void TRecordFile::Sync() {
    if (fd_ < 0)
        RaiseInOutError(EBADF, fileName_);
    if (writing_)
        FlushBuffer();
    const int result = calls_.Sync(fd_);
    if (result < 0)
        RaiseInOutError(-result, fileName_);
}

void TRecordFile::Close() {
    if (fd_ < 0)
        RaiseInOutError(EBADF, fileName_);
    const int fd = fd_;
    int pendingError = 0;
    if (writing_) {
        try {
            FlushBuffer();
        } catch (const EInOutError& e) {
            pendingError = e.ErrorCode;
        }
    }
    fd_ = -1;
    buffer_.clear();
    const int result = calls_.Close(fd);
    if (pendingError != 0)
        RaiseInOutError(pendingError, fileName_);
    if (result < 0)
        RaiseInOutError(-result, fileName_);
}

} // namespace moriso
