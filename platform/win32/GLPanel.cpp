#include "GLPanel.h"

int TWin32GLPanel::ClientWidth() const {
    RECT r{};
    GetClientRect(FWindow, &r);
    return r.right - r.left;
}

int TWin32GLPanel::ClientHeight() const {
    RECT r{};
    GetClientRect(FWindow, &r);
    return r.bottom - r.top;
}

PIXELFORMATDESCRIPTOR TWin32GLPanel::Request() {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

bool TWin32GLPanel::SetPixelFormat() {
    // The window's class owns its device context: it stays valid until the process ends.
    FDC = GetDC(FWindow);
    const PIXELFORMATDESCRIPTOR request = Request();
    FFormat = ChoosePixelFormat(FDC, &request);
    return ::SetPixelFormat(FDC, FFormat, &request) != FALSE;
}

bool TWin32GLPanel::DescribePixelFormat(TPixelFormat& format) {
    PIXELFORMATDESCRIPTOR pfd{};
    if (::DescribePixelFormat(FDC, FFormat, sizeof(pfd), &pfd) == 0) {
        return false;
    }
    format.RedBits = pfd.cRedBits;
    format.GreenBits = pfd.cGreenBits;
    format.BlueBits = pfd.cBlueBits;
    format.DepthBits = pfd.cDepthBits;
    format.DoubleBuffer = (pfd.dwFlags & PFD_DOUBLEBUFFER) != 0;
    format.NeedsPalette = (pfd.dwFlags & PFD_NEED_PALETTE) != 0;
    return true;
}

void TWin32GLPanel::CreateContext() {
    FRC = wglCreateContext(FDC);
    wglMakeCurrent(FDC, FRC);
}

void TWin32GLPanel::MakeCurrent() {
    // Several panels may draw in one process (a clock on every monitor): each takes its context
    // back before it draws. With one panel the context stays current and this costs one query.
    if (FRC != nullptr && wglGetCurrentContext() != FRC) {
        wglMakeCurrent(FDC, FRC);
    }
}

void TWin32GLPanel::SwapBuffers() {
    ::SwapBuffers(FDC);
    FContentLost = false;
}

void TWin32GLPanel::DeleteContext() {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(FRC);
    FRC = nullptr;
}
