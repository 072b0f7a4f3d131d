#pragma once

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QWindow>

#include <memory>

#include "clock/Platform.h"
#include "platform/x11/BoxCopy.h"

class QOffscreenSurface;
class QOpenGLContext;

// A native OpenGL window that the clock engine draws on: the context is created at the engine's
// first tick, made current once and kept current until the engine deletes it. The window only
// reports input, size changes and close requests; what they mean (and the window's flags and
// cursor) is up to the form that owns it, top-level or inside another program's window. It
// keeps track of whether the screen still shows the last frame swapped: every expose (the
// window mapped, or uncovered by another window) and every swap it had to skip means it may
// not. Where the driver can copy a box of the back buffer to the window, it shows boxes alone.
class TGLWindowPanel final : public QWindow, public TPanel {
    Q_OBJECT

  public:
    explicit TGLWindowPanel(QWindow* parent = nullptr);
    ~TGLWindowPanel() override;

    // What is asked of the driver: RGB 8-8-8, depth 32 (the driver gives its best when it has
    // less), double buffered, the compatibility profile that fixed-function GL needs.
    static QSurfaceFormat RequestedFormat(int swapInterval);

    // The window's size in device pixels, as the X server has it.
    int ClientWidth() const override;
    int ClientHeight() const override;
    QSize DeviceSize() const;
    // Asks the X server.
    QSize QueryDeviceSize() const;
    // Places and sizes the window in device pixels, exactly, whatever the scale: the toolkit's
    // logical geometry cannot name every device pixel at a fractional scale.
    void SetDeviceGeometry(const QRect& rect);
    bool SetPixelFormat() override;
    bool DescribePixelFormat(TPixelFormat& format) override;
    void CreateContext() override;
    void MakeCurrent() override;
    void SwapBuffers() override;
    bool ContentLost() const override { return FContentLost; }
    bool CanShowBox() const override { return FBoxCopy.Available(); }
    void ShowBox(const TBox& box) override;
    void DeleteContext() override;

    // For tests: the panel acts as on a driver without the box copy and shows every frame
    // whole. Takes effect when the context is made.
    void LeaveBoxCopyOut() { FBoxCopyLeftOut = true; }

    QOpenGLContext* Context() const { return FContext.get(); }

  signals:
    void KeyDown(QKeyEvent* event);
    void MouseDown(QMouseEvent* event);
    // A turn of the wheel, which the window system may report as presses of buttons 4 to 7.
    void WheelTurned();
    void MouseMove(QMouseEvent* event);
    void Resized();
    // The window system asked the window to close (a window manager's close button, the host's
    // close message). The window stays; its owner decides.
    void CloseRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    std::unique_ptr<QOpenGLContext> FContext;
    // Frames swapped per display refresh: 0, never waiting for the display; the timer paces
    // the frames.
    int FSwapInterval = 0;
    bool FContentLost = true;
    // The device size last reported through Resized: a change of a device pixel may leave the
    // logical size, and with it the toolkit's resize event, as it was.
    QSize FReportedSize;
    TBoxCopy FBoxCopy;
    // The window's size when the context was last bound to it, and a surface to bind it to
    // meanwhile.
    QSize FBoundSize;
    std::unique_ptr<QOffscreenSurface> FOffscreen;
    bool FBoxCopyLeftOut = false;
};
