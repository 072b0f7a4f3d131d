#include "X11Windows.h"

#include "X11.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace X11Windows {

namespace {

using X11::Atom;
using X11::Connection;
using X11::Exists;
using X11::Own;

// The root window of the window's screen; for 0 or a window that has gone, the first screen's.
xcb_window_t RootOf(xcb_connection_t* c, TWindowId id) {
    const TWindowId root = id != 0 ? X11::RootOf(c, id) : 0;
    return root != 0 ? root : X11::FirstRoot(c);
}

std::vector<std::uint32_t> Property32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type) {
    xcb_generic_error_t* error = nullptr;
    auto reply =
        Own(xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), &error));
    Own(error);
    std::vector<std::uint32_t> values;
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    return values;
}

std::string PropertyString(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name) {
    xcb_generic_error_t* error = nullptr;
    auto reply = Own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, name, XCB_ATOM_STRING, 0, 256), &error));
    Own(error);
    if (!reply || reply->format != 8 || reply->type != XCB_ATOM_STRING) {
        return {};
    }
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    std::string text(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    // A list of strings ends each one with a zero byte.
    return text.substr(0, text.find('\0'));
}

// The parent of a process, from /proc/PID/stat, or 0.
std::uint32_t ParentPid(std::uint32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // "pid (command) state ppid ...": the command may hold blanks and parentheses.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    long long parent = 0;
    if (!(rest >> state >> parent) || parent < 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(parent);
}

}  // namespace

std::vector<std::uint32_t> AncestorPids() {
    std::vector<std::uint32_t> pids;
    for (auto pid = static_cast<std::uint32_t>(getppid()); pid > 1 && pids.size() < 4096;
         pid = ParentPid(pid)) {
        pids.push_back(pid);
    }
    return pids;
}

std::uint32_t WindowPid(TWindowId id) {
    xcb_connection_t* c = Connection();
    if (c == nullptr || id == 0) {
        return 0;
    }
    const auto values = Property32(c, id, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    return values.empty() ? 0 : values.front();
}

TWindowId ActiveWindowOfAncestor(const QWidget* onScreenOf) {
    const TWindowId active = ActiveWindow(onScreenOf);
    const std::uint32_t pid = WindowPid(active);
    if (active == 0 || pid == 0) {
        return 0;
    }
    // A process id names a process of this machine only.
    const std::string machine = PropertyString(Connection(), active, XCB_ATOM_WM_CLIENT_MACHINE);
    if (!machine.empty()) {
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) != 0 || machine != host) {
            return 0;
        }
    }
    const auto ancestors = AncestorPids();
    return std::find(ancestors.begin(), ancestors.end(), pid) != ancestors.end() ? active : 0;
}

TWindowId ActiveWindow(const QWidget* onScreenOf) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) {
        return 0;
    }
    const TWindowId own = onScreenOf != nullptr ? static_cast<TWindowId>(onScreenOf->winId()) : 0;
    const auto values =
        Property32(c, RootOf(c, own), Atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    const TWindowId active = values.empty() ? 0 : values.front();
    // A stale or bogus id would make every later request about it fail.
    return active != own && Exists(c, active) ? active : 0;
}

void Activate(TWindowId id) {
    xcb_connection_t* c = Connection();
    if (c == nullptr || !Exists(c, id)) {
        return;
    }
    // The window manager's way first (source 1: an application asks) ...
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = Atom(c, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, RootOf(c, id),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // ... and the focus directly, which also works without a window manager. Only a viewable
    // window can take it.
    xcb_generic_error_t* error = nullptr;
    auto attributes =
        Own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), &error));
    Own(error);
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
        Own(xcb_request_check(
            c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME)));
    }
    xcb_flush(c);
}

}  // namespace X11Windows
