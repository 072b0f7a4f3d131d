// Saves what the X screen shows, and prints the colour at given points: a screenshot for the
// end-to-end tests and for looking at the clock by hand. With --cursor it prints instead whether
// the pointer's present cursor shows any pixel ("cursor visible") or none ("cursor blank").
// With --watch it samples one screen point over and over, cheaply enough to see a drum's turn,
// printing "MILLISECONDS rrggbb" for each sample. A point "extent" prints instead the smallest
// box that holds every pixel that is not black, as "LEFT TOP RIGHT BOTTOM" (inclusive), or
// "none".
// Usage: tumbra_grab FILE.png [X,Y | extent ...]
//        tumbra_grab --cursor
//        tumbra_grab --watch X,Y INTERVAL_MS COUNT

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int PrintCursor() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0),
                                             nullptr));
    xcb_xfixes_get_cursor_image_reply_t* image = xcb_xfixes_get_cursor_image_reply(
        connection, xcb_xfixes_get_cursor_image(connection), nullptr);
    if (image == nullptr) {
        std::fprintf(stderr, "cannot read the cursor\n");
        xcb_disconnect(connection);
        return 1;
    }
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image);
    const int count = xcb_xfixes_get_cursor_image_cursor_image_length(image);
    bool visible = false;
    for (int i = 0; i < count; ++i) {
        visible = visible || (pixels[i] >> 24) != 0;
    }
    std::printf("cursor %s\n", visible ? "visible" : "blank");
    std::free(image);
    xcb_disconnect(connection);
    return 0;
}

int Watch(const char* point, int intervalMs, long count) {
    int x = 0, y = 0;
    if (std::sscanf(point, "%d,%d", &x, &y) != 2) {
        std::fprintf(stderr, "bad point %s\n", point);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i) {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), 1, 1, ~0u),
            nullptr);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        if (image == nullptr || xcb_get_image_data_length(image) < 3) {
            std::fprintf(stderr, "cannot read the screen at %d,%d\n", x, y);
            std::free(image);
            xcb_disconnect(connection);
            return 1;
        }
        // A 24-bit screen stores blue, green, red in the low three bytes of each pixel.
        const std::uint8_t* p = xcb_get_image_data(image);
        std::printf("%lld %02x%02x%02x\n", static_cast<long long>(ms), p[2], p[1], p[0]);
        std::fflush(stdout);
        std::free(image);
        usleep(static_cast<useconds_t>(intervalMs) * 1000);
    }
    xcb_disconnect(connection);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.png [X,Y ...]\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "--cursor") == 0) {
        return PrintCursor();
    }
    if (std::strcmp(argv[1], "--watch") == 0 && argc == 5) {
        return Watch(argv[2], std::atoi(argv[3]), std::atol(argv[4]));
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::fprintf(stderr, "no screen\n");
        return 1;
    }
    const QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot grab the screen into %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "extent") == 0) {
            int left = image.width(), top = image.height(), right = -1, bottom = -1;
            for (int y = 0; y < image.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    if ((row[x] & 0xFFFFFF) != 0) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            }
            if (right < 0) {
                std::printf("none\n");
            } else {
                std::printf("%d %d %d %d\n", left, top, right, bottom);
            }
            continue;
        }
        int x = 0, y = 0;
        if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2 || !image.valid(x, y)) {
            std::fprintf(stderr, "bad point %s\n", argv[i]);
            return 2;
        }
        const QRgb c = image.pixel(x, y);
        std::printf("%d,%d %02x%02x%02x\n", x, y, qRed(c), qGreen(c), qBlue(c));
    }
    return 0;
}
