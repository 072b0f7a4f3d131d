#pragma once

#include "Win32.h"
#include "clock/Platform.h"

// A window's client area as the engine's OpenGL surface, through WGL. The window's class must
// own its device context (CS_OWNDC), which the panel takes once and keeps.
class TWin32GLPanel final : public TPanel {
  public:
    TWin32GLPanel() = default;
    ~TWin32GLPanel() override = default;
    TWin32GLPanel(const TWin32GLPanel&) = delete;
    TWin32GLPanel& operator=(const TWin32GLPanel&) = delete;

    void SetWindow(HWND window) { FWindow = window; }
    HWND Window() const { return FWindow; }
    // The window system asked for a repaint: the screen no longer shows the last frame.
    void MarkContentLost() { FContentLost = true; }

    int ClientWidth() const override;
    int ClientHeight() const override;
    bool SetPixelFormat() override;
    bool DescribePixelFormat(TPixelFormat& format) override;
    void CreateContext() override;
    void MakeCurrent() override;
    void SwapBuffers() override;
    bool ContentLost() const override { return FContentLost; }
    void DeleteContext() override;

    // The request: double-buffered RGBA with 24 colour bits and a 32-bit depth buffer.
    static PIXELFORMATDESCRIPTOR Request();

  private:
    HWND FWindow = nullptr;
    HDC FDC = nullptr;
    HGLRC FRC = nullptr;
    int FFormat = 0;
    bool FContentLost = true;
};
