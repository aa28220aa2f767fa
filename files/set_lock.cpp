#include "files/set_lock.h"

#include "files/file_names.h"
#include "platform/errors.h"
#include "platform/record_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace moriso {

namespace {

bool NoLocksHere(int rc) {
    return rc == -ENOLCK || rc == -EOPNOTSUPP || rc == -EINVAL || rc == -EBADF;
}

} // namespace

SetLock::SetLock(IFileSystem& fs, const std::string& base, bool exclusive) : fs_(fs), base_(base) {
    fd_ = fs_.OpenLockFile(LockFileFor(base));
    // No lock file can be had (a folder that cannot be written, a missing one,
    // something else in its place): the set is used as it is, and whatever is
    // wrong with the folder is met by the reads and writes themselves.
    if (fd_ < 0)
        return;
    Take(exclusive);
}

SetLock::~SetLock() {
    if (fd_ >= 0)
        fs_.Close(fd_);
}

void SetLock::MakeExclusive() {
    if (!held_ || exclusive_)
        return;
    Take(true);
}

void SetLock::Take(bool exclusive) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(SetLockWaitMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const int rc = fs_.TryLock(fd_, exclusive);
        if (rc == 0) {
            held_ = true;
            exclusive_ = exclusive;
            return;
        }
        if (NoLocksHere(rc)) {
            held_ = false;
            return;
        }
        if (rc != -EWOULDBLOCK)
            RaiseInOutError(-rc, LockFileFor(base_));
        if (Clock::now() >= deadline)
            throw EInOutError(EWOULDBLOCK, msg::SetInUse(base_));
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

} // namespace moriso
