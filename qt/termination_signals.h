#pragma once
// SIGTERM, SIGHUP and SIGINT as events of the GUI thread. The handler only
// writes the signal's number to a pipe (all it may safely do in a signal
// context); a QSocketNotifier on the pipe's other end hands it to the event loop.

#include <QObject>

#include <functional>
#include <memory>

#include <QSocketNotifier>

namespace moriso {

class TerminationSignals : public QObject {
public:
    // Installs the handlers; the process's earlier handlers come back with the
    // object's end. One instance at a time.
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace moriso
