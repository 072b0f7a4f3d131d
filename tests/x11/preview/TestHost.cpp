// A stand-in for a screen-saver host: makes a window of W x H (and an optional border width; with
// "--input-only" first, a window that shows nothing) on the display's default screen,
// prints "window <id>", then obeys one command a line on standard input:
//   close-child       sends WM_DELETE_WINDOW to every child window (to its owner)
//   close-host        sends WM_DELETE_WINDOW to the host window, to every client watching it
//   resize <W> <H>    resizes the host window
//   destroy           destroys the host window
//   destroy-when <STAGE> <MS>
//                     destroys the host window MS milliseconds after a moment of a preview's
//                     start-up, STAGE: "watched" (a client has selected the window's
//                     structure events), "reparent" (a window was put into it), "map" (a
//                     child was mapped); answers "armed" at once
//   state             prints "alive" or "destroyed"
//   grab / ungrab     takes (answers "grabbed" or "failed") or lets go the keyboard and the
//                     pointer
//   pixmap            makes a pixmap and prints "pixmap <id>"
//   colors            prints "colors <distinct> background <count>" for what the window
//                     shows,
//                     the windows inside it included
//   picture           prints "picture <checksum>" of what the window shows, the windows inside
//                     it included
//   cover             maps a green window of another client's kind over the whole host window
//   uncover           takes that window away again
// With "--colors ID" it only prints that line for the window ID and ends.
// Each command answers with one line. End of input ends the program.

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "XcbTools.h"

namespace {

using XcbTools::Atom;

void SendDeleteWindow(xcb_connection_t* c, xcb_window_t to, uint32_t eventMask) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = to;
    event.type = Atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, to, eventMask, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// The host's own background: a colour the clock never shows.
constexpr uint32_t kBackground = 0xFF00FF;

// Counts the distinct colours the window shows and how many of its pixels are the host's
// background.
std::string Colors(xcb_connection_t* c, xcb_window_t window) {
    const XcbTools::TImage image = XcbTools::WindowImage(c, window);
    std::set<uint32_t> colors;
    long background = 0;
    if (image) {
        // 24- and 32-bit depths come as 32 bits a pixel.
        const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
        const int count = xcb_get_image_data_length(image.get()) / 4;
        for (int i = 0; i < count; ++i) {
            const uint32_t rgb = pixels[i] & 0xFFFFFFu;
            colors.insert(rgb);
            background += rgb == kBackground ? 1 : 0;
        }
    }
    return "colors " + std::to_string(colors.size()) + " background " + std::to_string(background);
}

// Whether some client has selected the window's structure events (this program selects only
// its substructure's).
bool Watched(xcb_connection_t* c, xcb_window_t window) {
    auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool watched =
        reply != nullptr && (reply->all_event_masks & XCB_EVENT_MASK_STRUCTURE_NOTIFY) != 0;
    std::free(reply);
    return watched;
}

using Clock = std::chrono::steady_clock;

// A checksum of what the window shows.
std::string Picture(xcb_connection_t* c, xcb_window_t window) {
    const XcbTools::TImage image = XcbTools::WindowImage(c, window);
    if (!image) {
        return "picture none";
    }
    const uint8_t* data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < length; ++i) {
        // The padding byte of 32-bit pixels carries nothing.
        if (i % 4 != 3) {
            hash = (hash ^ data[i]) * 1099511628211ull;
        }
    }
    char text[40];
    std::snprintf(text, sizeof text, "picture %016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--colors") {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            return 1;
        }
        std::cout << Colors(c, static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)))
                  << std::endl;
        xcb_disconnect(c);
        return 0;
    }
    // "--input-only" first makes a window that takes input and shows nothing.
    const bool inputOnly = argc > 1 && std::string(argv[1]) == "--input-only";
    if (inputOnly) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s [--input-only] WIDTH HEIGHT [BORDER]\n", argv[0]);
        return 2;
    }
    const auto width = static_cast<uint16_t>(std::atoi(argv[1]));
    const auto height = static_cast<uint16_t>(std::atoi(argv[2]));
    const auto border = static_cast<uint16_t>(argc > 3 ? std::atoi(argv[3]) : 0);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {kBackground, screen->black_pixel};
    if (inputOnly) {
        xcb_create_window(c, 0, window, screen->root, 100, 100, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    } else {
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 100, 100, width, height,
                          border, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL, values);
    }
    const char title[] = "Tumbra test host";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    xcb_map_window(c, window);
    xcb_flush(c);
    // A round trip, so that the window exists when its id is printed.
    std::free(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    std::cout << "window " << window << std::endl;

    // A destroy armed for a stage of a preview's start-up.
    std::string stage;
    int delayMs = 0;
    bool destroyed = false;
    Clock::time_point deadline{};
    bool timing = false;
    const auto destroy = [&] {
        xcb_destroy_window(c, window);
        xcb_flush(c);
        destroyed = true;
        stage.clear();
        timing = false;
    };

    xcb_window_t cover = XCB_NONE;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
    std::string line;
    for (;;) {
        int timeout = -1;
        if (timing) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = static_cast<int>(std::max<long>(0, left.count()));
        } else if (stage == "watched") {
            timeout = 1;
        }
        if (poll(fds, 2, timeout) < 0) {
            continue;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const int type = event->response_type & 0x7F;
            if (!timing && ((stage == "reparent" && type == XCB_REPARENT_NOTIFY) ||
                            (stage == "map" && type == XCB_MAP_NOTIFY))) {
                timing = true;
                deadline = Clock::now() + std::chrono::milliseconds(delayMs);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c)) {
            return 1;
        }
        if (!timing && stage == "watched" && Watched(c, window)) {
            timing = true;
            deadline = Clock::now() + std::chrono::milliseconds(delayMs);
        }
        if (timing && Clock::now() >= deadline) {
            destroy();
        }
        if ((fds[0].revents & (POLLIN | POLLHUP)) == 0) {
            continue;
        }
        if (!std::getline(std::cin, line)) {
            break;
        }
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "close-child") {
            auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
            const int count = tree ? xcb_query_tree_children_length(tree) : 0;
            const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
            for (int i = 0; i < count; ++i) {
                SendDeleteWindow(c, children[i], 0);
            }
            std::free(tree);
            std::cout << "sent " << count << std::endl;
        } else if (command == "close-host") {
            SendDeleteWindow(c, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
            std::cout << "sent 1" << std::endl;
        } else if (command == "resize") {
            uint32_t size[2] = {0, 0};
            words >> size[0] >> size[1];
            xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                 size);
            xcb_flush(c);
            std::cout << "ok" << std::endl;
        } else if (command == "destroy-when") {
            words >> stage >> delayMs;
            if (stage == "reparent" || stage == "map") {
                const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
                std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            }
            std::cout << "armed" << std::endl;
        } else if (command == "grab") {
            auto* keyboard =
                xcb_grab_keyboard_reply(c,
                                        xcb_grab_keyboard(c, 0, window, XCB_CURRENT_TIME,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                        nullptr);
            auto* pointer = xcb_grab_pointer_reply(
                c,
                xcb_grab_pointer(c, 0, window, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                 XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                nullptr);
            const bool grabbed = keyboard != nullptr && pointer != nullptr &&
                                 keyboard->status == XCB_GRAB_STATUS_SUCCESS &&
                                 pointer->status == XCB_GRAB_STATUS_SUCCESS;
            std::free(keyboard);
            std::free(pointer);
            std::cout << (grabbed ? "grabbed" : "failed") << std::endl;
        } else if (command == "ungrab") {
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            std::cout << "ok" << std::endl;
        } else if (command == "state") {
            std::cout << (destroyed ? "destroyed" : "alive") << std::endl;
        } else if (command == "destroy") {
            destroy();
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            std::cout << "ok" << std::endl;
        } else if (command == "pixmap") {
            const xcb_pixmap_t pixmap = xcb_generate_id(c);
            xcb_create_pixmap(c, screen->root_depth, pixmap, window, 16, 16);
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            std::cout << "pixmap " << pixmap << std::endl;
        } else if (command == "colors") {
            std::cout << Colors(c, window) << std::endl;
        } else if (command == "picture") {
            std::cout << Picture(c, window) << std::endl;
        } else if (command == "cover") {
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
            if (cover == XCB_NONE && geometry != nullptr) {
                cover = xcb_generate_id(c);
                const uint32_t attributes[] = {0x00FF00, 1};
                const auto border2 = static_cast<uint16_t>(2 * geometry->border_width);
                xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, screen->root, geometry->x,
                                  geometry->y, static_cast<uint16_t>(geometry->width + border2),
                                  static_cast<uint16_t>(geometry->height + border2), 0,
                                  XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                  XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, attributes);
                xcb_map_window(c, cover);
            }
            std::free(geometry);
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            std::cout << "ok" << std::endl;
        } else if (command == "uncover") {
            if (cover != XCB_NONE) {
                xcb_destroy_window(c, cover);
                cover = XCB_NONE;
            }
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            std::cout << "ok" << std::endl;
        } else {
            std::cout << "unknown command" << std::endl;
        }
    }
    xcb_disconnect(c);
    return 0;
}
