#pragma once
// Where recovery files live and who owns them. Each running window claims a slot
// in the recovery folder ($XDG_STATE_HOME/moriso, by default
// ~/.local/state/moriso): a lock file it holds locked for its whole life, and
// the recovery file it replaces atomically whenever its unsaved state changes.
// A recovery file whose lock nobody holds belongs to a window that is gone (a
// crash, a kill, a power cut): the next start offers it. The lock, not a process
// number, tells a live window: process numbers are reused, and a lock goes with
// its process whatever ends it.
//
// Nothing here touches a document's own files. The folder and the files are the
// user's alone (0700 and 0600): they hold note text.

#include "files/recovery_file.h"
#include "platform/file_system.h"

#include <optional>
#include <string>
#include <vector>

namespace moriso {

// $XDG_STATE_HOME/moriso when the variable holds an absolute path, else
// $HOME/.local/state/moriso; empty when neither can be found.
std::string DefaultRecoveryFolder();

// A recovery file left by a window that is gone. While the Orphan lives, its lock
// is held by this process, so that a second program starting at the same moment
// does not offer the same file.
class Orphan {
public:
    Orphan(std::string recoveryPath, int lockFd);
    ~Orphan();
    Orphan(Orphan&& other) noexcept;
    Orphan& operator=(Orphan&&) = delete;
    Orphan(const Orphan&) = delete;
    Orphan& operator=(const Orphan&) = delete;

    const std::string& Path() const { return path_; }
    // The state, or nothing when the file is damaged or cannot be read.
    std::optional<RecoveryState> Read(IFileSystem& fs) const;
    // Removes the recovery file and its lock file: the user restored or discarded it.
    void Remove(IFileSystem& fs);
    // Renames a damaged file to NAME.damaged-SECONDS beside it and returns that
    // path; the file is kept, never deleted.
    std::string KeepAside(IFileSystem& fs, long long seconds);

private:
    std::string path_;
    int lockFd_ = -1;
};

class RecoveryStore {
public:
    // `folder`: see DefaultRecoveryFolder. Nothing is created until Claim.
    RecoveryStore(IFileSystem& fs, std::string folder);
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    const std::string& Folder() const { return folder_; }

    // Makes the folder if needed and takes a slot of this window's own. False, with
    // the reason in `error`, when the folder cannot be made or locked; the window
    // then works on without recovery.
    bool Claim(std::string& error);
    bool Claimed() const { return lockFd_ >= 0; }
    // This window's recovery file (empty before Claim).
    const std::string& Path() const { return path_; }

    // Replaces this window's recovery file with `state`: written beside it,
    // flushed, renamed over it, the folder flushed. Returns 0 or the negated error
    // number; the old file stays whole on failure. Safe on a worker thread while
    // the window goes on, as long as only one Write runs at a time.
    int Write(const RecoveryState& state);
    // Removes this window's recovery file (kept is the lock: the slot stays ours).
    void Remove();
    // The window closes with nothing unsaved: its recovery file and its lock
    // file go, and the slot is given up.
    void Release();

    // Recovery files in the folder whose windows are gone, oldest first, each
    // locked by this process until its Orphan goes. This window's own slot and the
    // slots of live windows are left out. Lock files that windows which are gone
    // left without a recovery file (a window killed before it had anything
    // unsaved) are removed on the way, and so are the document claims (see
    // DocumentClaim) that no window holds, so that the folder does not grow with
    // every such end.
    std::vector<Orphan> Orphans();

private:
    void RemoveIfStale(const std::string& lockPath);

    IFileSystem& fs_;
    std::string folder_;
    std::string path_;
    std::string lockPath_;
    int lockFd_ = -1;
};

} // namespace moriso

namespace moriso {

// Tells windows that open the same document of each other: each window holds a
// shared lock on a file in the recovery folder named for the document while it
// shows it. A lock goes with the process that held it, so a crashed window
// leaves no claim behind; the file it leaves is a stale claim, ignored, and
// removed when Orphans next looks through the folder. The last window to let go
// of a document removes its file, so the folder does not fill with one file for
// every document ever opened.
class DocumentClaim {
public:
    explicit DocumentClaim(std::string folder) : folder_(std::move(folder)) {}
    ~DocumentClaim() { Release(); }
    DocumentClaim(const DocumentClaim&) = delete;
    DocumentClaim& operator=(const DocumentClaim&) = delete;

    // This window now shows the document under `basePath`. True when another
    // window shows it too. The same document again changes nothing.
    bool Take(const std::string& basePath);
    void Release();

private:
    std::string folder_;
    std::string held_;
    std::string path_;
    int fd_ = -1;
};

} // namespace moriso
