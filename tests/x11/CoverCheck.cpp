// What a window shows, for the tests of exact cover: its size, how many of its pixels are the
// magenta that the tests give the desktop or a host as background, and the box around every
// pixel that is neither black nor magenta (the drums), which lies in the middle when the clock
// is drawn over the whole window.
// Usage: tumbra_cover_check WINDOW
// Prints: "size W H magenta COUNT drawn X Y W H" (a box of 0 0 0 0 when nothing is drawn).

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "XcbTools.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WINDOW\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    std::unique_ptr<xcb_get_geometry_reply_t, XcbTools::TFree> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    const XcbTools::TImage image = XcbTools::WindowImage(c, window);
    if (!geometry || !image ||
        xcb_get_image_data_length(image.get()) / 4 <
            static_cast<int>(geometry->width) * geometry->height) {
        std::fprintf(stderr, "cannot read window %s (24- or 32-bit depth only)\n", argv[1]);
        xcb_disconnect(c);
        return 1;
    }
    const int width = geometry->width;
    const int height = geometry->height;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    long magenta = 0;
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = pixels[y * width + x] & 0xFFFFFFu;
            if (rgb == 0xFF00FFu) {
                ++magenta;
            } else if (rgb != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        left = top = 0;
        right = bottom = -1;
    }
    std::printf("size %d %d magenta %ld drawn %d %d %d %d\n", width, height, magenta, left, top,
                right - left + 1, bottom - top + 1);
    xcb_disconnect(c);
    return 0;
}
