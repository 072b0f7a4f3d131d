#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// Read end, write end; -1 while no instance exists.
int Pipe[2] = {-1, -1};

}  // namespace

TTerminationSignals::TTerminationSignals() {
    if (Pipe[0] != -1) {
        throw std::logic_error("signals are already routed");
    }
    if (pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot create the signal pipe");
    }
    struct sigaction action = {};
    action.sa_handler = &TTerminationSignals::Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        sigaction(kSignals[i], &action, &FPrevious[i]);
    }
}

TTerminationSignals::~TTerminationSignals() {
    for (int i = 0; i < 3; ++i) {
        sigaction(kSignals[i], &FPrevious[i], nullptr);
    }
    FNotifier.reset();
    close(Pipe[0]);
    close(Pipe[1]);
    Pipe[0] = Pipe[1] = -1;
}

void TTerminationSignals::Watch(std::function<void()> onSignal) {
    FOnSignal = std::move(onSignal);
    if (!FNotifier) {
        // A byte already in the pipe makes the notifier fire as soon as the loop runs.
        FNotifier = std::make_unique<QSocketNotifier>(Pipe[0], QSocketNotifier::Read);
        connect(FNotifier.get(), &QSocketNotifier::activated, this, &TTerminationSignals::Drain);
    }
}

void TTerminationSignals::StopWatching() {
    FNotifier.reset();
    FOnSignal = nullptr;
}

int TTerminationSignals::PendingFd() {
    return Pipe[0];
}

void TTerminationSignals::Handler(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t n = write(Pipe[1], &byte, 1);
    errno = saved;
}

void TTerminationSignals::Drain() {
    char buffer[64];
    while (read(Pipe[0], buffer, sizeof buffer) > 0) {
    }
    if (FOnSignal) {
        FOnSignal();
    }
}
