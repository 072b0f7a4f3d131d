#include "GLWidgetPanel.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cmath>

#include "SurfaceFormat.h"

bool TGLWidgetPanel::DisplayHasGL() {
    static const bool has = [] {
        QOpenGLContext probe;
        return probe.create();
    }();
    return has;
}

TGLWidgetPanel::TGLWidgetPanel(QWidget* parent) : QOpenGLWidget(parent) {
    setFormat(RequestedSurfaceFormat(0));
    // Keep the frame drawn on the last tick: a paint only composes it.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

TGLWidgetPanel::~TGLWidgetPanel() = default;

int TGLWidgetPanel::ClientWidth() const {
    return static_cast<int>(std::lround(width() * devicePixelRatioF()));
}

int TGLWidgetPanel::ClientHeight() const {
    return static_cast<int>(std::lround(height() * devicePixelRatioF()));
}

bool TGLWidgetPanel::SetPixelFormat() {
    // The toolkit creates the context when the widget is first shown; without a valid one there
    // is no surface to draw on.
    return isValid() && context() != nullptr;
}

bool TGLWidgetPanel::DescribePixelFormat(TPixelFormat& format) {
    if (context() == nullptr) {
        return false;
    }
    return DescribeSurfaceFormat(context()->format(), format);
}

void TGLWidgetPanel::CreateContext() {
    FContextMade = true;
    makeCurrent();
}

void TGLWidgetPanel::SwapBuffers() {
    ++FSwaps;
    FContentLost = false;
    update();
}

void TGLWidgetPanel::DeleteContext() {
    // The context belongs to the widget and goes with it, and the textures made in it too.
    if (FContextMade) {
        doneCurrent();
    }
    FContextMade = false;
}

void TGLWidgetPanel::MakeCurrent() {
    if (FContextMade) {
        makeCurrent();
    }
}

void TGLWidgetPanel::initializeGL() {
    // The preview's empty background is black until the engine's first frame.
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FContentLost = true;
}

void TGLWidgetPanel::paintGL() {
    // The engine has drawn the frame already.
}

void TGLWidgetPanel::resizeGL(int /*width*/, int /*height*/) {
    // A new size comes with a new, empty framebuffer.
    FContentLost = true;
}
