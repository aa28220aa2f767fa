#pragma once
// Keeps a window's recovery file up to date while the user works: written
// within DebounceMs of the last change, and at the latest MaxWaitMs after the
// first change not yet written, however fast the user goes on typing. The state
// is taken on the GUI thread (a copy of the bytes a save would write, and the
// editor's text) and written on a worker thread, so a slow disk never holds a
// keystroke. When nothing is unsaved (after a save, a discard) the file goes at
// once.

#include "files/recovery_store.h"

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace moriso {

class RecoveryKeeper : public QObject {
public:
    struct Timing {
        int debounceMs = 2000;
        int maxWaitMs = 30000;
    };
    // `unsaved`: whether the window holds anything its files do not. `take`: the
    // state to keep; it may raise (a document too large for a set), and then the
    // last file written stays.
    RecoveryKeeper(RecoveryStore& store, std::function<bool()> unsaved,
                   std::function<RecoveryState()> take, Timing timing);
    ~RecoveryKeeper() override;
    RecoveryKeeper(const RecoveryKeeper&) = delete;
    RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

    // Something the user did may have changed the window's state.
    void Changed();
    // Writes the state now, on the calling thread, after any write under way:
    // for a signal or a session's end, just before the program ends. Returns
    // whether a file is now there with the window's unsaved state.
    bool WriteNow();
    // Removes the recovery file: nothing is unsaved any more, or the user
    // discarded the changes. Waits for a write under way.
    void Discard();
    // From now on changes are not followed: the window is going, and what it
    // clears on its way out is no change of the user's.
    void Stop() { stopped_ = true; }

    // Told on the worker thread, before and after a file is written, the hash of
    // the encoded state. For tests that kill the program while it writes.
    std::function<void(std::uint64_t)> onWriting;
    std::function<void(std::uint64_t)> onWritten;
    // Told on the GUI thread, once, the first time a write fails.
    std::function<void(int error)> onFailure;

private:
    // Stops the timers and drops the state waiting for the worker, so that no
    // write already asked for lands after this.
    void CancelPending();
    void Flush();
    void Work();
    void Write(const RecoveryState& state);

    RecoveryStore& store_;
    std::function<bool()> unsaved_;
    std::function<RecoveryState()> take_;
    QTimer debounce_;
    QTimer maxWait_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // The newest state not yet written; a newer one takes its place.
    std::optional<RecoveryState> pending_;
    bool stopping_ = false;
    // Counts the discards and direct writes: a state taken before one is stale.
    std::uint64_t generation_ = 0;
    // Held while a file is written or removed, so that no two do at once.
    std::mutex writing_;
    bool failed_ = false;
    bool stopped_ = false;
    // No recovery file is there and none is on its way: the last change found
    // nothing unsaved and removed the file. Further changes like it (caret
    // moves in a saved document) have nothing to remove and ask nothing of the
    // disk. Used on the GUI thread only.
    bool cleared_ = false;
    std::thread worker_;
};

} // namespace moriso
