#include <dlfcn.h>

// Mesa's software renderer (llvmpipe behind GLX's drisw loader) in Debian 12 (Mesa 22.3) reads
// a window's size with XGetGeometry before every frame and uses the size even when the call
// fails, which it does once another client has destroyed the window: the size is then whatever
// lay on the stack, and the renderer allocates and copies buffers of that size, corrupting the
// heap or eating memory. Later Mesa releases zero the size when the call fails; once Debian
// ships one of them, this file can go (preview.host_race shows whether it is still needed: it
// fails without it on Mesa 22.3).
//
// A host may destroy the preview's window at any moment, also between the check before a frame
// and the frame itself, so the program defines the call itself (the executable exports it, since
// libX11 in its link defines it too, and a definition in the executable comes before the
// library's) and gives a window that has gone the smallest size a window can have. Calls that
// succeed are passed through unchanged. The file is compiled into the program itself: from a
// static library the linker would leave it out, since nothing of ours calls it.
extern "C" int XGetGeometry(void* display, unsigned long drawable, unsigned long* root, int* x,
                            int* y, unsigned* width, unsigned* height, unsigned* border,
                            unsigned* depth) {
    using TFunction = int (*)(void*, unsigned long, unsigned long*, int*, int*, unsigned*,
                              unsigned*, unsigned*, unsigned*);
    static const auto real = [] {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        void* symbol = library != nullptr ? dlsym(library, "XGetGeometry") : nullptr;
        if (symbol == nullptr) {
            symbol = dlsym(RTLD_NEXT, "XGetGeometry");
        }
        return reinterpret_cast<TFunction>(symbol);
    }();
    const int status =
        real != nullptr ? real(display, drawable, root, x, y, width, height, border, depth) : 0;
    if (status == 0) {
        *root = 0;
        *x = *y = 0;
        *width = *height = 1;
        *border = 0;
        *depth = 0;
    }
    return status;
}
