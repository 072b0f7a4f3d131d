#pragma once

#include <QObject>

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main thread, so that the main window
// closes through its normal path (engine torn down, screen-saver flag released) when a host or a
// user ends the program. The signal handler only writes a byte to a pipe; the main loop reads it.
// The handlers are installed at construction, before the toolkit exists, so that a signal during
// start-up is kept and acted on once the loop runs instead of killing the process half-made.
// One instance at a time; the previous handlers come back when it is destroyed.
class TTerminationSignals final : public QObject {
    Q_OBJECT

  public:
    TTerminationSignals();
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // Calls onSignal from the event loop for the signals that arrive from now on and for any
    // that came before. Needs the toolkit's event loop.
    void Watch(std::function<void()> onSignal);
    // Stops the calls; signals are still caught and dropped until the object goes.
    void StopWatching();
    // Readable once a signal has come and until the event loop has acted on it: a wait before
    // the loop runs can stop on it.
    static int PendingFd();

  private:
    static void Handler(int signal);
    void Drain();

    std::function<void()> FOnSignal;
    std::unique_ptr<QSocketNotifier> FNotifier;
    struct sigaction FPrevious[3];
};
