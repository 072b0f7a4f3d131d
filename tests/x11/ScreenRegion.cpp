// Reads a rectangle of what the X screen shows, straight from the server, and says what is in it:
// how many pixels, how many of them are not black, how many distinct colours, and how many are
// of the given colour (the desktop's, say). Works on any part of the screen, not only the
// primary monitor.
// Usage: tumbra_region X Y WIDTH HEIGHT [RRGGBB]
// Prints: pixels N nonblack N distinct N matching N

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

struct TReplyFree {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT [RRGGBB]\n", argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    const long wanted = argc == 6 ? std::strtol(argv[5], nullptr, 16) : -1;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "empty rectangle\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen->root_depth != 24 && screen->root_depth != 32) {
        std::fprintf(stderr, "the screen's depth is %d, not 24\n", screen->root_depth);
        xcb_disconnect(connection);
        return 1;
    }
    long pixels = 0;
    long nonBlack = 0;
    long matching = 0;
    std::set<std::uint32_t> colours;
    // A row at a time keeps every request well below the server's limit.
    for (int row = 0; row < height; ++row) {
        xcb_generic_error_t* error = nullptr;
        const std::unique_ptr<xcb_get_image_reply_t, TReplyFree> image(xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                          static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + row),
                          static_cast<std::uint16_t>(width), 1, ~0u),
            &error));
        std::free(error);
        if (image == nullptr ||
            xcb_get_image_data_length(image.get()) < static_cast<int>(width * 4)) {
            std::fprintf(stderr, "cannot read the screen at %d,%d\n", x, y + row);
            xcb_disconnect(connection);
            return 1;
        }
        // A 24-bit screen stores blue, green, red in the low three bytes of each pixel.
        const std::uint8_t* p = xcb_get_image_data(image.get());
        for (int i = 0; i < width; ++i, p += 4) {
            const std::uint32_t rgb =
                (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
            ++pixels;
            nonBlack += rgb != 0 ? 1 : 0;
            matching += static_cast<long>(rgb) == wanted ? 1 : 0;
            colours.insert(rgb);
        }
    }
    std::printf("pixels %ld nonblack %ld distinct %zu matching %ld\n", pixels, nonBlack,
                colours.size(), matching);
    xcb_disconnect(connection);
    return 0;
}
