#pragma once

#include <QAbstractNativeEventFilter>
#include <QMetaObject>
#include <QObject>
#include <QWindow>

#include <functional>
#include <memory>
#include <vector>

class QBackingStore;
class QScreen;
class TWindowWatch;

// What the user does on a cover, told to the saver that owns it.
struct TCoverInput {
    std::function<void()> KeyDown;
    std::function<void()> MouseDown;
    std::function<void()> MouseMove;
    // The window system asked a cover to close, or another client destroyed one.
    std::function<void()> Gone;
};

// The saver's black windows over the monitors its clock is not on, on X11 and on Wayland alike
// (over the toolkit's windows and screens, with X11's own words where there is an X server).

// On a Wayland compositor, a full-screen window asks for it on the output of its own screen,
// named by that output (the toolkit's set_fullscreen with the screen's wl_output), never through
// a geometry, which may lie over a neighbour's while the outputs move; told it is no longer full
// screen (another window took its output for a moment), it asks again. Without a compositor
// (X11) it does nothing.
void KeepFullScreen(QWindow& window, std::function<QScreen*()> output);

// Shows a saver's window over the whole monitor, above all others and off the task bar (on
// Wayland: full screen on the monitor's output, asked by name).
void ShowOverMonitor(QWindow& window, QScreen* screen);
// Gives a saver's window shown over a monitor that monitor's present geometry (on Wayland: asks
// for full screen again while it is not).
void FitOverMonitor(QWindow& window, QScreen* screen);

// A window the saver shows over one monitor besides its own: a black cover, or a clock of its own.
class TMonitorWindow {
  public:
    virtual ~TMonitorWindow() = default;
    // Shows the window over its monitor.
    virtual void Cover() = 0;
    // Takes the monitor's present geometry.
    virtual void Fit() = 0;
    virtual QScreen* Monitor() const = 0;
};

// Makes the window for a monitor; the input stays valid as long as the window.
using TMonitorWindowMaker =
    std::function<std::unique_ptr<TMonitorWindow>(QScreen* screen, const TCoverInput& input)>;

// A plain black window over one monitor, above all others, without a pointer and off the task
// bar. The X server itself fills it with black whenever it shows: the program never draws on it
// there. A Wayland compositor shows a window only once it has a frame: there the window paints
// one black frame whenever it shows or changes size, and asks to be full screen on its monitor's
// output (KeepFullScreen).
class TCoverWindow final : public QWindow, public TMonitorWindow {
  public:
    TCoverWindow(QScreen* screen, const TCoverInput& input);
    ~TCoverWindow() override;
    TCoverWindow(const TCoverWindow&) = delete;
    TCoverWindow& operator=(const TCoverWindow&) = delete;

    void Cover() override;
    void Fit() override;
    QScreen* Monitor() const override { return FScreen; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // A wheel turn is a button press too.
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Without an X server to fill the window: one black frame of the window's size.
    void PaintBlack();

    QScreen* FScreen;
    const TCoverInput& FInput;
    std::unique_ptr<TWindowWatch> FWatch;
    std::unique_ptr<QBackingStore> FBacking;
};

// Covers every monitor but the one the saver's window is on, each with a TCoverWindow or the
// window that the maker, when given, makes; and follows the monitors from Show on: a monitor
// added gets a cover, a removed one loses its own, and a moved or resized one takes its cover
// along. A monitor that lies wholly inside the
// saver's (a mirrored one) already shows the saver and gets none. Covers take their places from
// RandR whenever it tells of a change.
class TScreenCovers final : public QObject, public QAbstractNativeEventFilter {
  public:
    TScreenCovers(QWindow& saver, TCoverInput input, TMonitorWindowMaker maker = {});
    ~TScreenCovers() override;
    TScreenCovers(const TScreenCovers&) = delete;
    TScreenCovers& operator=(const TScreenCovers&) = delete;

    void Show();
    const std::vector<std::unique_ptr<TMonitorWindow>>& Covers() const { return FCovers; }

    // While one lives, the windows stay as they are: a clock's tick on one of them may wait in a
    // message box's loop, where a monitor can come or go. A change of the monitors meanwhile is
    // followed when the last hold ends.
    class THold {
      public:
        explicit THold(TScreenCovers& covers) : FCovers(covers) { ++FCovers.FHolds; }
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

      private:
        TScreenCovers& FCovers;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void Sync();
    bool NeedsCover(const QScreen* screen) const;

    QWindow& FSaver;
    TCoverInput FInput;
    TMonitorWindowMaker FMaker;
    bool FShown = false;
    bool FFilterInstalled = false;
    int FRandrEvent = 0;  // the first event code of RandR; 0 without it
    bool FSyncPending = false;
    int FHolds = 0;
    bool FSyncHeld = false;  // a change came while the windows were held
    std::vector<std::unique_ptr<TMonitorWindow>> FCovers;
    std::vector<QMetaObject::Connection> FScreenWatch;
};
