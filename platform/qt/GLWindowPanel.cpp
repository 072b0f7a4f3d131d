#include "GLWindowPanel.h"

#include <QCloseEvent>
#include <QExposeEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QResizeEvent>
#include <QWheelEvent>

#include <xcb/xcb.h>

#include <cmath>

#include "SurfaceFormat.h"
#include "platform/x11/DeviceGeometry.h"

TGLWindowPanel::TGLWindowPanel(QWindow* parent) : QWindow(parent) {
    // The surface type and format must be known before the window is first created, which may
    // happen when it is shown, long before the engine's first tick.
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(RequestedFormat(FSwapInterval));
}

TGLWindowPanel::~TGLWindowPanel() {
    // A context the engine never took (its set-up failed after the context was made) goes here,
    // without any GL call of ours.
    FContext.reset();
}

QSurfaceFormat TGLWindowPanel::RequestedFormat(int swapInterval) {
    return RequestedSurfaceFormat(swapInterval);
}

int TGLWindowPanel::ClientWidth() const {
    return DeviceSize().width();
}

int TGLWindowPanel::ClientHeight() const {
    return DeviceSize().height();
}

QSize TGLWindowPanel::DeviceSize() const {
    // The size the X server last reported: a turning frame asks for it more than once, and a
    // round trip each time would cost more than the frame's own X traffic.
    if (FReportedSize.isValid()) {
        return FReportedSize;
    }
    return QueryDeviceSize();
}

QSize TGLWindowPanel::QueryDeviceSize() const {
    // At a fractional scale the logical size times the ratio can be a pixel off.
    QSize size;
    if (handle() != nullptr && X11::WindowSize(static_cast<X11::TWindowId>(winId()), size)) {
        return size;
    }
    const qreal ratio = devicePixelRatio();
    return QSize(static_cast<int>(std::lround(width() * ratio)),
                 static_cast<int>(std::lround(height() * ratio)));
}

void TGLWindowPanel::SetDeviceGeometry(const QRect& rect) {
    X11::SetWindowGeometry(static_cast<X11::TWindowId>(winId()), rect);
}

bool TGLWindowPanel::SetPixelFormat() {
    if (FContext) {
        return FContext->isValid();
    }
    if (!handle()) {
        create();
    }
    if (!handle()) {
        return false;
    }
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(RequestedFormat(FSwapInterval));
    context->setScreen(screen());
    if (!context->create()) {
        return false;
    }
    FContext = std::move(context);
    return true;
}

bool TGLWindowPanel::DescribePixelFormat(TPixelFormat& format) {
    if (!FContext || !FContext->isValid()) {
        return false;
    }
    return DescribeSurfaceFormat(FContext->format(), format);
}

void TGLWindowPanel::CreateContext() {
    if (FContext) {
        FContext->makeCurrent(this);
        FBoundSize = QSize(ClientWidth(), ClientHeight());
        if (!FBoxCopyLeftOut) {
            FBoxCopy.Find(*FContext);
        }
    }
}

void TGLWindowPanel::MakeCurrent() {
    if (!FContext) {
        return;
    }
    const QSize size(ClientWidth(), ClientHeight());
    if (size != FBoundSize) {
        // Mesa's software driver reads the window's size again only after a swap or when the
        // context comes back from another surface: after a box shown alone, a resized window
        // would be drawn at its old size.
        if (!FOffscreen) {
            FOffscreen = std::make_unique<QOffscreenSurface>(screen());
            FOffscreen->setFormat(FContext->format());
            FOffscreen->create();
        }
        FContext->makeCurrent(FOffscreen.get());
        FContext->makeCurrent(this);
        FBoundSize = size;
    } else if (QOpenGLContext::currentContext() != FContext.get()) {
        // Another context made current meanwhile.
        FContext->makeCurrent(this);
    }
}

void TGLWindowPanel::SwapBuffers() {
    // Swapping to a window that is not on screen is undefined in Qt; the frame is lost either way.
    if (FContext && isExposed()) {
        FContext->swapBuffers(this);
        FContentLost = false;
    } else {
        FContentLost = true;
    }
}

void TGLWindowPanel::ShowBox(const TBox& box) {
    if (FContext && FBoxCopy.Available() && isExposed()) {
        // The window's id is the drawable the toolkit made the context current on.
        FBoxCopy.Copy(static_cast<std::uint32_t>(winId()), box.X, box.Y, box.Width, box.Height);
        FContentLost = false;
    } else {
        FContentLost = true;
    }
}

void TGLWindowPanel::DeleteContext() {
    FBoxCopy = TBoxCopy();
    if (FContext) {
        FContext->doneCurrent();
        FContext.reset();
    }
}

void TGLWindowPanel::keyPressEvent(QKeyEvent* event) {
    event->accept();
    emit KeyDown(event);
}

void TGLWindowPanel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit MouseDown(event);
}

void TGLWindowPanel::wheelEvent(QWheelEvent* event) {
    event->accept();
    emit WheelTurned();
}

void TGLWindowPanel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    emit MouseMove(event);
}

void TGLWindowPanel::resizeEvent(QResizeEvent* event) {
    QWindow::resizeEvent(event);
    FReportedSize = QueryDeviceSize();
    emit Resized();
}

bool TGLWindowPanel::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (eventType == "xcb_generic_event_t") {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if ((event->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY && configure->window == winId()) {
            const QSize size(configure->width, configure->height);
            if (size != FReportedSize) {
                FReportedSize = size;
                // After the toolkit has taken the event in.
                QMetaObject::invokeMethod(this, &TGLWindowPanel::Resized, Qt::QueuedConnection);
            }
        }
    }
    return QWindow::nativeEvent(eventType, message, result);
}

void TGLWindowPanel::exposeEvent(QExposeEvent* event) {
    // Mapped, uncovered, or taken off the screen: what the window shows is not the last frame.
    FContentLost = true;
    QWindow::exposeEvent(event);
}

void TGLWindowPanel::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit CloseRequested();
}
