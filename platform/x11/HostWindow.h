#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWindow;

// What the host window of an embedded window tells it.
struct TMessage {
    enum TKind { CloseRequest, HostDestroyed, HostResized };
    TKind Msg = CloseRequest;
    int Width = 0;  // HostResized: the host's whole window, border included
    int Height = 0;
};

// A window of another program that one of ours lives in, given by its X11 id. Sees the events
// that concern the host or the embedded window before Qt does and hands them on as messages:
// a WM_PROTOCOLS/WM_DELETE_WINDOW client message to either window, the destruction of either
// (when the host goes, the X server destroys the embedded window with it), and the host's
// resizes.
class THostWindow final : public QAbstractNativeEventFilter {
  public:
    using TWndProc = std::function<void(const TMessage&)>;

    // Whether the id names an existing window (a pixmap's id or a stale one does not).
    static bool IsWindow(std::uint32_t id);
    // Why the window cannot hold the child window of ours: empty when it can, else the reason
    // (an input-only window shows nothing; a window on another screen cannot be a parent).
    static std::string CannotHoldChild(std::uint32_t id, std::uint32_t child);
    // The size of the host's whole window rectangle, border included; false when the id names
    // no window.
    static bool OuterSize(std::uint32_t id, int& width, int& height);

    THostWindow(std::uint32_t id, TWndProc wndProc);
    ~THostWindow() override;
    THostWindow(const THostWindow&) = delete;
    THostWindow& operator=(const THostWindow&) = delete;

    // Starts watching the host: its resizes and its destruction. False when it has gone.
    bool Watch();
    // Makes the window a child of the host at its top-left corner and watches that window too.
    // The window must be destroyed before this object, which owns Qt's stand-in for the host.
    void Embed(QWindow& window);
    bool Embedded() const { return FChild != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    std::uint32_t FId;
    std::unique_ptr<QWindow> FForeign;
    std::uint32_t FChild = 0;
    std::uint32_t FProtocols = 0;
    std::uint32_t FDeleteWindow = 0;
    bool FGone = false;
    TWndProc FWndProc;
};
