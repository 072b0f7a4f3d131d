// A window of a program that starts the settings dialog (a terminal, a screen-saver host's
// settings window): makes a window that names this process in _NET_WM_PID and this machine in
// WM_CLIENT_MACHINE, makes it the active window the way a window manager would, and prints
// "window <id>". With a command after "--" it then runs that command as its child, waits for
// it and ends with its exit code; without one it waits until it is ended by a signal. SIGTERM
// ends the command too, with every process it started.
// Usage: tumbra_owner_host [-- COMMAND [ARG...]]

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "XcbTools.h"

namespace {

using XcbTools::Atom;

volatile sig_atomic_t gChild = 0;

void EndAll(int) {
    if (gChild > 0) {
        kill(-gChild, SIGTERM);
    }
    _exit(143);
}

}  // namespace

int main(int argc, char** argv) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot connect to the X display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 20, 20, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE,
                        XCB_ATOM_STRING, 8, static_cast<uint32_t>(std::strlen(host)), host);
    xcb_map_window(c, window);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, Atom(c, "_NET_ACTIVE_WINDOW"),
                        XCB_ATOM_WINDOW, 32, 1, &window);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("window %u\n", window);
    std::fflush(stdout);

    signal(SIGTERM, EndAll);
    if (argc < 3 || std::strcmp(argv[1], "--") != 0) {
        for (;;) {
            pause();
        }
    }
    const pid_t child = fork();
    if (child == 0) {
        // A process group of its own, which SIGTERM to this program ends as a whole.
        setpgid(0, 0);
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    setpgid(child, child);
    gChild = child;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    xcb_disconnect(c);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
