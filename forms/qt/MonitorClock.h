#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "clock/Tumbra.h"
#include "platform/qt/GLWindowPanel.h"
#include "platform/qt/ScreenCovers.h"
#include "platform/x11/WindowWatch.h"

class QScreen;

// The clock on a monitor beside the saver's own: a borderless window above all others over that
// whole monitor, without a pointer and off the task bar, with an engine of its own that reads the
// settings as the saver's did and sets up its surface at its own first tick. The saver's timer
// ticks it, so that every monitor's clock turns with the saver's; its input counts as the
// saver's, and its destruction by another client ends the saver, as a cover's does.
class TMonitorClock final : public QObject, public TMonitorWindow {
  public:
    // Throws Exception when the settings file exists but cannot be read. Wake is called when
    // the window's content is lost or its size changed: the clock must draw again soon.
    TMonitorClock(QScreen* screen, const TCoverInput& input, TPlatform& platform,
                  std::function<void()> wake);
    ~TMonitorClock() override;
    TMonitorClock(const TMonitorClock&) = delete;
    TMonitorClock& operator=(const TMonitorClock&) = delete;

    void Cover() override;
    void Fit() override;
    QScreen* Monitor() const override { return FScreen; }

    // One tick, unless the window has gone; returns how long the clock may wait for the next.
    int Tick();
    TTumbra& Clock() { return *FClock; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QScreen* FScreen;
    const TCoverInput& FInput;
    std::function<void()> FWake;
    std::unique_ptr<TGLWindowPanel> FPanel;
    std::unique_ptr<TWindowWatch> FWatch;
    // Goes before its panel: the engine deletes its context on it.
    std::unique_ptr<TTumbra> FClock;
};
