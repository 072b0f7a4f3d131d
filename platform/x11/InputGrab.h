#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>

class QWindow;

// The keyboard and the pointer held for one window, as X11 screen savers and lockers hold them:
// keys and the mouse then reach that window whatever has the focus. Another client may hold a
// grab of its own for a moment (a menu, a drag), and a window is only grabbable once the server
// shows it, so each grab is retried for a while until it is taken. The grab goes with the
// window (the server drops it when the window is unmapped or destroyed) or on Release.
class TInputGrab final : public QObject {
  public:
    TInputGrab();
    ~TInputGrab() override;
    TInputGrab(const TInputGrab&) = delete;
    TInputGrab& operator=(const TInputGrab&) = delete;

    // Starts taking both grabs for the window; does nothing without an X display.
    void Grab(QWindow& window);
    void Release();

    bool HasKeyboard() const { return FKeyboard; }
    bool HasPointer() const { return FPointer; }

  private:
    void Try();

    std::uint32_t FWindow = 0;
    bool FKeyboard = false;
    bool FPointer = false;
    int FTries = 0;
    QTimer FRetry;
};
