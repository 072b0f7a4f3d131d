// tumbra_frame_probe: watches a program's frames from outside, through the X server.
//
//   tumbra_frame_probe [--root] [--pace SECONDS] [--skip SECONDS] [--timeout SECONDS]
//                      -- PROGRAM [ARG...]
//
// (--timeout: how long to wait for the clock, 10 s by default; --skip: how long after the first
// clock frame the counting starts, 0 by default; --root: PROGRAM draws on the root window, as
// XScreenSaver's hacks do with --root, and the root is followed from the start instead of a
// window the program maps.)
// Starts PROGRAM, waits for the first top-level window it maps, and follows that window with
// the X DAMAGE extension: every buffer swap of a GL window on this X server is an image put
// into the window, which the server reports as one damage event (a group of rectangles). After
// each such frame one pixel row through the window's middle is read back (GetImage); the first
// frame in which that row is not all black is the first frame that shows the clock, since every
// drum's face crosses the middle of the screen and the cleared background is black.
//
// Prints, in milliseconds from just before the program was executed:
//   map_ms           the window was mapped (the server paints its background then, which is the
//                    first damage seen; the saver's first tick only shows a black frame)
//   clock_frame_ms   the first frame with the clock on it
//   first_frame_ms   with --root only: the first frame the program put on the root window,
//                    whatever it shows (the root has no map of its own); without --pace the
//                    probe stops there
// and, with --pace, frames counted for SECONDS (from --skip SECONDS after the first clock
// frame), by the X server's own timestamps on the damage events:
//   frames, per_minute and per_second (frames scaled to 60 s and 1 s)
//   longest_gap_ms, gaps_over_60ms: between any two frames counted (a gap of 80 ms or more is
//   a missed 40 ms tick when every tick draws)
//   turn_frames_longest_gap_ms, turn_gaps_over_60ms: the same over the gaps under 300 ms only,
//   the frames of a turn, when a still clock draws nothing between turns
//   pauses, shortest_pause_ms, longest_pause_ms: the gaps of 300 ms or more
//   largest_damage, mean_damage: the pixels a frame put into the window, as a fraction of the
//   window (1 for a whole frame)
// Then ends the program with SIGTERM. Exit code 0 when the clock was seen, 1 otherwise.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
TReply<T> Own(T* reply) {
    return TReply<T>(reply, &std::free);
}

void Usage() {
    std::fprintf(stderr,
                 "usage: tumbra_frame_probe [--root] [--pace SECONDS] [--skip SECONDS] "
                 "[--timeout SECONDS] -- PROGRAM [ARG...]\n");
}

// True when the row through the middle of the window has any pixel that is not black.
bool MiddleRowLit(xcb_connection_t* c, xcb_window_t window, int width, int height) {
    auto image = Own(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, static_cast<int16_t>(height / 2),
                      static_cast<uint16_t>(width), 1, ~0u),
        nullptr));
    if (!image) {
        return false;
    }
    const uint8_t* data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    // 24-bit depth in 32-bit pixels: the fourth byte of each pixel is padding.
    for (int i = 0; i + 3 < length; i += 4) {
        if (data[i] > 4 || data[i + 1] > 4 || data[i + 2] > 4) {
            return true;
        }
    }
    return false;
}

void EndChild(pid_t child) {
    kill(child, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            return;
        }
        usleep(50 * 1000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    double paceSeconds = 0;
    double skipSeconds = 0;
    double timeoutSeconds = 10;
    bool root = false;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--root") {
            root = true;
        } else if ((arg == "--pace" || arg == "--timeout" || arg == "--skip") && first + 1 < argc) {
            (arg == "--pace"   ? paceSeconds
             : arg == "--skip" ? skipSeconds
                               : timeoutSeconds) = std::atof(argv[++first]);
        } else {
            Usage();
            return 2;
        }
    }
    if (first >= argc) {
        Usage();
        return 2;
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "tumbra_frame_probe: cannot open the display\n");
        return 2;
    }
    const xcb_query_extension_reply_t* damageExt = xcb_get_extension_data(c, &xcb_damage_id);
    if (damageExt == nullptr || !damageExt->present) {
        std::fprintf(stderr, "tumbra_frame_probe: the X server has no DAMAGE extension\n");
        return 2;
    }
    Own(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const uint8_t damageNotify = damageExt->first_event + XCB_DAMAGE_NOTIFY;

    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &rootMask);
    // A hack drawing on the root window leaves its last frame there, which a window without a
    // background would show until its first swap: start from a black screen.
    const xcb_gcontext_t black = xcb_generate_id(c);
    xcb_create_gc(c, black, screen->root, XCB_GC_FOREGROUND, &screen->black_pixel);
    const xcb_rectangle_t whole{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    xcb_poly_fill_rectangle(c, screen->root, black, 1, &whole);
    xcb_free_gc(c, black);
    xcb_window_t window = XCB_NONE;
    int width = 0, height = 0;
    if (root) {
        window = screen->root;
        width = screen->width_in_pixels;
        height = screen->height_in_pixels;
        xcb_damage_create(c, xcb_generate_id(c), window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    }
    xcb_flush(c);
    // Make sure the root's mask is in place before the program can map anything, and that the
    // black fill is done before the root is watched.
    Own(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* stale = xcb_poll_for_event(c)) {
        std::free(stale);
    }

    const double start = NowMs();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("tumbra_frame_probe: fork");
        return 2;
    }
    if (child == 0) {
        close(xcb_get_file_descriptor(c));
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "tumbra_frame_probe: cannot run %s: %s\n", argv[first],
                     std::strerror(errno));
        _exit(127);
    }

    double mapMs = -1, clockFrameMs = -1, firstFrameMs = -1;
    double paceEnd = 0;
    bool inGroup = false;
    std::vector<uint32_t> frameTimes;  // server milliseconds, one a frame while pacing
    std::vector<double> frameAreas;    // pixels damaged, one a frame while pacing
    uint32_t clockFrameServerMs = 0;

    const int fd = xcb_get_file_descriptor(c);
    double deadline = start + timeoutSeconds * 1e3;
    bool done = false;
    while (!done) {
        const double now = NowMs();
        if (clockFrameMs >= 0 && now >= paceEnd) {
            break;
        }
        if (clockFrameMs < 0 && now >= deadline) {
            break;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "tumbra_frame_probe: the program ended early\n");
            return 1;
        }
        pollfd p{fd, POLLIN, 0};
        const double until = clockFrameMs >= 0 ? paceEnd : deadline;
        poll(&p, 1, std::max(1, std::min(100, static_cast<int>(until - now))));
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
            const double at = NowMs() - start;
            const uint8_t type = raw->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && window == XCB_NONE) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(raw);
                if (map->override_redirect) {
                    continue;
                }
                window = map->window;
                mapMs = at;
                auto geometry =
                    Own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
                if (!geometry) {
                    window = XCB_NONE;
                    continue;
                }
                width = geometry->width;
                height = geometry->height;
                const xcb_damage_damage_t damage = xcb_generate_id(c);
                xcb_damage_create(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                xcb_flush(c);
            } else if (type == XCB_CONFIGURE_NOTIFY && window != XCB_NONE) {
                auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(raw);
                if (configure->window == window) {
                    width = configure->width;
                    height = configure->height;
                }
            } else if (type == damageNotify && window != XCB_NONE) {
                auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(raw);
                // The rectangles of one put arrive together, all but the last marked "more".
                const bool more = (damage->level & 0x80) != 0;
                const double area = static_cast<double>(damage->area.width) * damage->area.height;
                if (inGroup && more) {
                    if (!frameAreas.empty()) {
                        frameAreas.back() += area;
                    }
                    continue;
                }
                inGroup = more;
                if (firstFrameMs < 0) {
                    firstFrameMs = at;
                    // A hack's first frame is its start; what it shows is its own affair.
                    if (root && paceSeconds <= 0) {
                        done = true;
                        break;
                    }
                }
                if (clockFrameMs < 0) {
                    if (MiddleRowLit(c, window, width, height)) {
                        clockFrameMs = at;
                        clockFrameServerMs = damage->timestamp;
                        paceEnd = NowMs() + (skipSeconds + paceSeconds) * 1e3 + 500;
                        if (paceSeconds <= 0) {
                            done = true;
                        }
                    }
                } else {
                    frameTimes.push_back(damage->timestamp);
                    frameAreas.push_back(area);
                }
            }
        }
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "tumbra_frame_probe: lost the display\n");
            break;
        }
    }
    EndChild(child);

    std::printf("map_ms %.1f\nclock_frame_ms %.1f\n", mapMs, clockFrameMs);
    if (root) {
        std::printf("first_frame_ms %.1f\n", firstFrameMs);
    }
    if (paceSeconds > 0 && clockFrameMs >= 0) {
        // Frames in paceSeconds of server time from skipSeconds after the first clock frame;
        // the client's own window is a little longer, so that none at its end is missed.
        const uint32_t skip = static_cast<uint32_t>(skipSeconds * 1e3);
        const uint32_t span = static_cast<uint32_t>(paceSeconds * 1e3);
        std::vector<uint32_t> counted;
        double largestDamage = 0, damageSum = 0;
        for (std::size_t i = 0; i < frameTimes.size(); ++i) {
            const uint32_t since = frameTimes[i] - clockFrameServerMs;
            if (since >= skip && since - skip < span) {
                counted.push_back(frameTimes[i]);
                const double fraction = frameAreas[i] / (static_cast<double>(width) * height);
                largestDamage = std::max(largestDamage, fraction);
                damageSum += fraction;
            }
        }
        uint32_t longest = 0, turnLongest = 0;
        uint32_t shortestPause = 0, longestPause = 0;
        int over = 0, turnOver = 0, pauses = 0;
        for (std::size_t i = 1; i < counted.size(); ++i) {
            const uint32_t gap = counted[i] - counted[i - 1];
            longest = std::max(longest, gap);
            over += gap > 60 ? 1 : 0;
            if (gap < 300) {
                turnLongest = std::max(turnLongest, gap);
                turnOver += gap > 60 ? 1 : 0;
            } else {
                shortestPause = pauses == 0 ? gap : std::min(shortestPause, gap);
                longestPause = std::max(longestPause, gap);
                ++pauses;
            }
        }
        const std::size_t frames = counted.size();
        std::printf(
            "frames %zu\nper_minute %.0f\nper_second %.2f\nlongest_gap_ms %u\ngaps_over_60ms %d\n"
            "turn_frames_longest_gap_ms %u\nturn_gaps_over_60ms %d\npauses %d\n"
            "shortest_pause_ms %u\nlongest_pause_ms %u\nlargest_damage %.3f\nmean_damage %.3f\n",
            frames, frames * 60.0 / paceSeconds, frames / paceSeconds, longest, over, turnLongest,
            turnOver, pauses, shortestPause, longestPause, largestDamage,
            frames > 0 ? damageSum / frames : 0.0);
    }
    xcb_disconnect(c);
    return (root ? firstFrameMs : clockFrameMs) >= 0 ? 0 : 1;
}
