/*
 * Passes termination signals from a signal handler to a callback through a non-blocking pipe that
 * the event loop reads. The pipe and the earlier actions are file-wide because a signal handler is
 * given no object.
 */
#include "qt/termination_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace moriso {

namespace {

constexpr int Handled[] = {SIGTERM, SIGHUP, SIGINT};
int pipeEnds[2] = {-1, -1};
struct sigaction before[3];

void OnSignal(int signal) {
    // The handler may interrupt code that is about to read errno.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that will end the program.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)) {
    // On failure notifier_ stays null, no handler is installed and the destructor does nothing.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char number = 0;
        // Reads until the pipe is empty, when the non-blocking read gives -1.
        while (::read(pipeEnds[0], &number, 1) == 1)
            if (onSignal_)
                onSignal_(number);
    });
    for (int i = 0; i < 3; ++i) {
        // A signal the program was started to ignore (nohup, a shell's trap)
        // stays ignored.
        ::sigaction(Handled[i], nullptr, &before[i]);
        if (before[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(Handled[i], &action, &before[i]);
    }
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_)
        return;
    // Restored before the pipe closes, so that a signal arriving meanwhile does not make OnSignal
    // write to a closed descriptor.
    for (int i = 0; i < 3; ++i)
        ::sigaction(Handled[i], &before[i], nullptr);
    notifier_.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

} // namespace moriso
