#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include "Launcher.h"

class QDBusInterface;

// GNOME's idle time: Mutter's IdleMonitor on the session bus (GNOME offers neither Wayland idle
// protocol). An idle watch tells of the idle time, a one-shot user-active watch of the input
// after it.
class TGnomeIdle final : public QObject, public IIdleSource {
    Q_OBJECT

  public:
    TGnomeIdle();
    ~TGnomeIdle() override;
    std::string Name() const override { return "org.gnome.Mutter.IdleMonitor"; }
    bool Watch(unsigned timeoutMs, std::function<void()> idle,
               std::function<void()> active) override;

  private slots:
    void WatchFired(uint id);

  private:
    std::unique_ptr<QDBusInterface> FMonitor;
    uint FIdleWatch = 0;
    uint FActiveWatch = 0;
    std::function<void()> FIdle;
    std::function<void()> FActive;
};
