#pragma once

#include <QObject>

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main thread, so that a window closes
// through its normal path (engine torn down, screen-saver flag released) when a host or a user
// ends the program. The signal handler only writes a byte to a pipe; the main loop reads it.
// One instance at a time; the previous handlers come back when it is destroyed.
class TTerminationSignals final : public QObject {
    Q_OBJECT

  public:
    explicit TTerminationSignals(std::function<void()> onSignal);
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

  private:
    static void Handler(int signal);
    void Drain();

    std::function<void()> FOnSignal;
    std::unique_ptr<QSocketNotifier> FNotifier;
    struct sigaction FPrevious[3];
};
