#include "Wayland.h"

#include <wayland-client-core.h>

#include <cstdlib>

namespace Wayland {

bool CompositorNamed() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') {
        return false;
    }
    // A name that is not a path lies in the runtime folder; without one, libwayland would only
    // complain on the terminal.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return name[0] == '/' || (runtime != nullptr && *runtime != '\0');
}

bool CompositorReachable() {
    if (!CompositorNamed()) {
        return false;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return false;
    }
    wl_display_disconnect(display);
    return true;
}

}  // namespace Wayland
