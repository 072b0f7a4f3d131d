#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main thread, so that the main window
// closes through its normal path (engine torn down, screen-saver flag released) when a host or a
// user ends the program. The signals are caught for the whole process (ExitSignals: a signal
// before the toolkit exists is kept and acted on once the loop runs, and a close that does not
// finish in time ends the process with 0 all the same); this object brings them to the loop.
class TTerminationSignals final : public QObject {
    Q_OBJECT

  public:
    // The time the normal close has after the first signal before the process ends without it.
    static constexpr int kGraceMs = 700;

    TTerminationSignals();
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // Calls onSignal from the event loop for the signals that arrive from now on and for any
    // that came before. Needs the toolkit's event loop.
    void Watch(std::function<void()> onSignal);
    // Stops the calls; signals are still caught (and still end the process through the
    // watchdog) until the process ends.
    void StopWatching();
    // Readable once a signal has come and until the event loop has acted on it: a wait before
    // the loop runs can stop on it.
    static int PendingFd();

  private:
    void Drain();

    std::function<void()> FOnSignal;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
