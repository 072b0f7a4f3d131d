#include "SurfaceFormat.h"

QSurfaceFormat RequestedSurfaceFormat(int swapInterval) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(32);
    format.setStencilBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setSwapInterval(swapInterval);
    return format;
}

bool DescribeSurfaceFormat(const QSurfaceFormat& actual, TPixelFormat& format) {
    if (actual.redBufferSize() < 0 || actual.greenBufferSize() < 0 || actual.blueBufferSize() < 0) {
        return false;
    }
    format.RedBits = actual.redBufferSize();
    format.GreenBits = actual.greenBufferSize();
    format.BlueBits = actual.blueBufferSize();
    format.DepthBits = actual.depthBufferSize();
    format.DoubleBuffer = actual.swapBehavior() != QSurfaceFormat::SingleBuffer;
    return true;
}
