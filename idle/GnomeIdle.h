#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include "Launcher.h"

class QDBusInterface;

// GNOME's idle time: Mutter's IdleMonitor on the session bus (GNOME offers neither Wayland idle
// protocol). An idle watch tells of the idle time, a one-shot user-active watch of the input
// after it. Every call has a bound (kAnswerMs); once the launcher runs, none is waited for: a
// monitor that stops answering never holds the event loop.
class TGnomeIdle final : public QObject, public IIdleSource {
    Q_OBJECT

  public:
    TGnomeIdle();
    ~TGnomeIdle() override;
    std::string Name() const override { return "org.gnome.Mutter.IdleMonitor"; }
    bool Watch(unsigned timeoutMs, std::function<void()> idle,
               std::function<void()> active) override;

    static constexpr int kAnswerMs = 3000;

  private slots:
    void WatchFired(uint id);

  private:
    std::unique_ptr<QDBusInterface> FMonitor;
    uint FIdleWatch = 0;
    uint FActiveWatch = 0;
    std::function<void()> FIdle;
    std::function<void()> FActive;
};
