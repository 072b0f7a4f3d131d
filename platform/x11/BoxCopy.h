#pragma once

#include <cstdint>

class QOpenGLContext;
struct _XDisplay;

// Shows a box of a GL window's back buffer on the screen alone (GLX_MESA_copy_sub_buffer), where
// the driver offers it: Mesa's drivers under X11 do, NVIDIA's does not.
class TBoxCopy {
  public:
    // Looks the copy up for a GLX context made current on an X11 window; without it (another
    // driver, an EGL context, no X11) Available stays false.
    void Find(QOpenGLContext& context);
    bool Available() const { return FCopy != nullptr; }
    // Copies the box (x, y from the bottom left, in the window's pixels) from the back buffer of
    // the window to the window; the back buffer keeps its content. Needs Available.
    void Copy(std::uint32_t window, int x, int y, int width, int height) const;

    // True when the space-separated list names the extension.
    static bool Lists(const char* extensions, const char* name);

  private:
    _XDisplay* FDisplay = nullptr;
    void (*FCopy)(_XDisplay*, unsigned long, int, int, int, int) = nullptr;
};
