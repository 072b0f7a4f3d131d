#include "BoxCopy.h"

#include <QtGui/qopenglcontext_platform.h>
#include <QOpenGLContext>

#include <cstring>

#include "X11.h"

// After the toolkit's headers: Xlib's macros would clash with their names.
#include <GL/glx.h>

bool TBoxCopy::Lists(const char* extensions, const char* name) {
    if (extensions == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool starts = p == extensions || p[-1] == ' ';
        const bool ends = p[length] == '\0' || p[length] == ' ';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

void TBoxCopy::Find(QOpenGLContext& context) {
    FDisplay = nullptr;
    FCopy = nullptr;
    Display* display = X11::Display();
    if (display == nullptr || context.nativeInterface<QNativeInterface::QGLXContext>() == nullptr) {
        return;
    }
    if (!Lists(glXQueryExtensionsString(display, DefaultScreen(display)),
               "GLX_MESA_copy_sub_buffer")) {
        return;
    }
    const auto copy = reinterpret_cast<void (*)(Display*, GLXDrawable, int, int, int, int)>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    if (copy == nullptr) {
        return;
    }
    FDisplay = display;
    FCopy = copy;
}

void TBoxCopy::Copy(std::uint32_t window, int x, int y, int width, int height) const {
    FCopy(FDisplay, window, x, y, width, height);
}
