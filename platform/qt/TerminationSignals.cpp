#include "TerminationSignals.h"

#include <QSocketNotifier>

#include "platform/posix/ExitSignals.h"

TTerminationSignals::TTerminationSignals() {
    ExitSignals::Catch(kGraceMs);
}

TTerminationSignals::~TTerminationSignals() = default;

void TTerminationSignals::Watch(std::function<void()> onSignal) {
    FOnSignal = std::move(onSignal);
    if (!FNotifier && ExitSignals::Descriptor() >= 0) {
        // A byte already in the pipe makes the notifier fire as soon as the loop runs.
        FNotifier =
            std::make_unique<QSocketNotifier>(ExitSignals::Descriptor(), QSocketNotifier::Read);
        connect(FNotifier.get(), &QSocketNotifier::activated, this, &TTerminationSignals::Drain);
    }
}

void TTerminationSignals::StopWatching() {
    FNotifier.reset();
    FOnSignal = nullptr;
}

int TTerminationSignals::PendingFd() {
    return ExitSignals::Descriptor();
}

void TTerminationSignals::Drain() {
    ExitSignals::Drain();
    if (FOnSignal) {
        FOnSignal();
    }
}
