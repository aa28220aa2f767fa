#include "qt/recovery_keeper.h"

#include <QMetaObject>

#include <exception>

namespace moriso {

RecoveryKeeper::RecoveryKeeper(RecoveryStore& store, std::function<bool()> unsaved,
                               std::function<RecoveryState()> take, Timing timing)
    : store_(store), unsaved_(std::move(unsaved)), take_(std::move(take)) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(timing.debounceMs);
    maxWait_.setSingleShot(true);
    maxWait_.setInterval(timing.maxWaitMs);
    connect(&debounce_, &QTimer::timeout, this, [this] { Flush(); });
    connect(&maxWait_, &QTimer::timeout, this, [this] { Flush(); });
    worker_ = std::thread([this] { Work(); });
}

RecoveryKeeper::~RecoveryKeeper() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void RecoveryKeeper::Changed() {
    if (stopped_ || !store_.Claimed())
        return;
    if (!unsaved_()) {
        if (!cleared_)
            Discard();
        return;
    }
    cleared_ = false;
    debounce_.start();
    if (!maxWait_.isActive())
        maxWait_.start();
}

void RecoveryKeeper::Flush() {
    debounce_.stop();
    maxWait_.stop();
    if (!unsaved_()) {
        Discard();
        return;
    }
    std::optional<RecoveryState> state;
    try {
        state = take_();
    } catch (const std::exception&) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(state);
    }
    wake_.notify_one();
}

void RecoveryKeeper::Work() {
    for (;;) {
        RecoveryState state;
        std::uint64_t generation = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_; });
            if (!pending_)
                return;
            state = std::move(*pending_);
            pending_.reset();
            generation = generation_;
        }
        std::lock_guard write(writing_);
        {
            // A discard or a write of its own since the state was taken makes
            // this one stale.
            std::lock_guard lock(mutex_);
            if (generation != generation_)
                continue;
        }
        Write(state);
    }
}

void RecoveryKeeper::Write(const RecoveryState& state) {
    const std::uint64_t hash = onWriting || onWritten ? [&] {
        const std::string bytes = EncodeRecovery(state);
        return Hash64(bytes.data(), bytes.size());
    }() : 0;
    if (onWriting)
        onWriting(hash);
    const int result = store_.Write(state);
    if (result == 0) {
        if (onWritten)
            onWritten(hash);
        return;
    }
    if (!failed_) {
        failed_ = true;
        QMetaObject::invokeMethod(this, [this, result] {
            if (onFailure)
                onFailure(result);
        });
    }
}

void RecoveryKeeper::CancelPending() {
    debounce_.stop();
    maxWait_.stop();
    std::lock_guard lock(mutex_);
    pending_.reset();
    ++generation_;
}

bool RecoveryKeeper::WriteNow() {
    CancelPending();
    std::lock_guard write(writing_);
    if (!store_.Claimed())
        return false;
    if (!unsaved_()) {
        store_.Remove();
        cleared_ = true;
        return false;
    }
    cleared_ = false;
    try {
        const RecoveryState state = take_();
        Write(state);
    } catch (const std::exception&) {
        // The file written last stays: it is the newest state there is.
    }
    return true;
}

void RecoveryKeeper::Discard() {
    CancelPending();
    std::lock_guard write(writing_);
    store_.Remove();
    cleared_ = true;
}

} // namespace moriso
