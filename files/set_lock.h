#pragma once
// The lock of a document set, held while the set is read or written and never
// longer: a save holds it exclusively from before it looks at the folder until
// its marker is gone, a load holds it shared until all three files are read.
//
// It is an flock lock on the set's lock file (LockFileFor). Such a lock belongs
// to the open file description, not to the process, so two opens conflict
// whether they are in one program (two documents of one window, a test's
// threads) or in two (the window and moriso-doc, two windows); the kernel drops
// it when the descriptor is closed, also when the process is killed, so a lock
// is never left stale. On NFS the kernel maps it to the server's locks.

#include "platform/file_system.h"

#include <string>

namespace moriso {

// How long a save or a load waits for the set's lock before it gives up.
inline constexpr int SetLockWaitMs = 5000;

class SetLock {
public:
    // Takes the lock of the set under `base`, waiting at most SetLockWaitMs while
    // another program holds it; then raises EInOutError "文書 %s は他のプログラム
    // が使用中です" (with the base path), and nothing has changed. A set whose lock
    // file neither exists nor can be made (a folder that cannot be written) and a
    // file system without locks are read and written without a lock: Held() says so.
    SetLock(IFileSystem& fs, const std::string& base, bool exclusive);
    ~SetLock();
    SetLock(const SetLock&) = delete;
    SetLock& operator=(const SetLock&) = delete;

    // Whether the set's lock is held, so that nothing else reads or writes the
    // set now.
    bool Held() const { return held_; }
    bool Exclusive() const { return exclusive_; }

    // Turns a shared lock into an exclusive one, waiting as the constructor does.
    // The lock is let go while it waits, so the caller looks at the set again.
    void MakeExclusive();

private:
    void Take(bool exclusive);

    IFileSystem& fs_;
    std::string base_;
    int fd_ = -1;
    bool held_ = false;
    bool exclusive_ = false;
};

} // namespace moriso
