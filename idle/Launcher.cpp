#include "Launcher.h"

#include <cerrno>
#include <cstdlib>

const char* const kIdleUsage =
    "usage: tumbra-idle [--timeout SECONDS]\n"
    "Starts the Tumbra screen saver (Tumbra.scr /s) whenever the Wayland session has been idle\n"
    "for SECONDS (default 600), and ends it at the next input.\n";

void TIdleLauncher::Idle() {
    if (FTerminating) {
        return;
    }
    if (!FSaver.Running()) {
        FSaver.Start();
    } else if (FStopping) {
        // The saver the last input ended is still on its way out.
        FStartWhenEnded = true;
    }
}

void TIdleLauncher::Active() {
    FStartWhenEnded = false;
    if (FSaver.Running() && !FStopping) {
        FStopping = true;
        FSaver.Stop();
    }
}

void TIdleLauncher::SaverEnded() {
    FStopping = false;
    // A saver that input ended, or that could not start, starts again at the next idle time,
    // not in this one.
    if (FStartWhenEnded && !FTerminating) {
        FStartWhenEnded = false;
        FSaver.Start();
    }
}

bool TIdleLauncher::Terminate() {
    FTerminating = true;
    FStartWhenEnded = false;
    if (!FSaver.Running()) {
        return false;
    }
    if (!FStopping) {
        FStopping = true;
        FSaver.Stop();
    }
    return true;
}

IIdleSource* WatchFirstOffered(const std::vector<IIdleSource*>& sources, unsigned timeoutMs,
                               const std::function<void()>& idle,
                               const std::function<void()>& active) {
    for (IIdleSource* source : sources) {
        if (source->Watch(timeoutMs, idle, active)) {
            return source;
        }
    }
    return nullptr;
}

std::string NoIdleSourceMessage(const std::vector<IIdleSource*>& sources) {
    std::string names;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        names += (i == 0 ? "" : i + 1 == sources.size() ? " or " : ", ") + sources[i]->Name();
    }
    return "tumbra-idle: the session tells of no idle time (it offers no " + names +
           "). In an X11 session, let XScreenSaver, xfce4-screensaver or mate-screensaver run "
           "Tumbra instead; with another Wayland compositor, start \"tumbra --root\" from its "
           "own idle tool (such as swayidle).\n";
}

std::optional<TIdleOptions> ParseIdleOptions(const std::vector<std::string>& args,
                                             std::string& error) {
    TIdleOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
            continue;
        }
        if (arg == "--timeout") {
            if (i + 1 == args.size()) {
                error = "--timeout needs a number of seconds";
                return std::nullopt;
            }
            value = args[++i];
        } else if (arg.rfind("--timeout=", 0) == 0) {
            value = arg.substr(10);
        } else {
            error = "unknown argument \"" + arg + "\"";
            return std::nullopt;
        }
        // Whole seconds from 1 up to what the protocols' milliseconds hold (49 days).
        char* end = nullptr;
        errno = 0;
        const unsigned long long seconds = std::strtoull(value.c_str(), &end, 10);
        if (value.empty() || value[0] < '0' || value[0] > '9' || *end != '\0' || errno != 0 ||
            seconds < 1 || seconds > 4294967ULL) {
            error = "--timeout takes a whole number of seconds from 1 to 4294967, not \"" + value +
                    "\"";
            return std::nullopt;
        }
        options.TimeoutSeconds = static_cast<unsigned>(seconds);
    }
    return options;
}
