// tumbra-setup-settings: gives the user a settings file of their own. It makes one with the
// defaults at $XDG_CONFIG_HOME/tumbra/Tumbra.ini (~/.config/tumbra/Tumbra.ini) and points
// Tumbra's key store, $XDG_CONFIG_HOME/tumbra/registry.ini, at it. An existing settings file is
// never overwritten, and a key store that already names an existing file is left as it is. The
// store is read by Tumbra's own code, so the tool sees in it what Tumbra sees.
//
// With a config folder other than ~/.config, the key store there (which the screen-saver hosts'
// Tumbra reads, since they start it without XDG_CONFIG_HOME) is pointed at the same file, unless
// it names another existing file.
//
//   tumbra-setup-settings              as above, saying what it did
//   tumbra-setup-settings --first-run  the same, silently, but only when the key store names no
//                                      file at all (the launcher runs it before the settings)

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DefaultSettings.h"
#include "clock/Exception.h"
#include "clock/SettingsFile.h"
#include "platform/posix/FileSystem.h"
#include "platform/posix/KeyStore.h"

namespace {

bool Quiet = false;

void Say(const std::string& text) {
    if (!Quiet) {
        std::printf("%s\n", text.c_str());
    }
}

bool SameFolder(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    auto normal = [](std::string p) {
        while (p.size() > 1 && p.back() == '/') {
            p.pop_back();
        }
        return p;
    };
    return normal(a) == normal(b);
}

// The screen-saver hosts start Tumbra without XDG_CONFIG_HOME: the key store in the default
// config folder is the one that Tumbra reads then. It is pointed at the file Tumbra uses here,
// unless it names another existing file, the user's own choice. Returns what it did, "" for
// nothing.
std::string PointDefaultStoreAt(const std::string& config, const std::string& uses) {
    const std::string defaultConfig = TXdgKeyStore::DefaultConfigHome();
    if (defaultConfig.empty() || SameFolder(config, defaultConfig)) {
        return "";
    }
    const std::string store = defaultConfig + "/tumbra/registry.ini";
    TXdgKeyStore::MakeFolders(defaultConfig + "/tumbra");
    const TKeyStoreLock lock(store);
    const std::string text = TXdgKeyStore::ReadStore(store);
    const std::string current = TXdgKeyStore::Lookup(text, kSettingsGroup, kSettingsFileName);
    if (current == uses) {
        return "";
    }
    TPosixFileSystem files;
    if (!current.empty() && files.FileExists(current)) {
        return "Note: started without XDG_CONFIG_HOME, as the screen savers start it, Tumbra "
               "uses " +
               current + " (named in " + store + "); left as it is.";
    }
    TXdgKeyStore::Store(store, kSettingsGroup, kSettingsFileName, uses);
    return "The screen savers, which start Tumbra without XDG_CONFIG_HOME, use it too: " + store +
           " names it.";
}

int Run(bool firstRun) {
    // The screen savers' store is in the home folder: without it, nothing is made.
    if (const char* home = std::getenv("HOME"); home == nullptr || *home == '\0') {
        throw Exception("HOME is not set; nothing made.");
    }
    const std::string config = TXdgKeyStore::ConfigHome();
    if (config.empty()) {
        throw Exception("HOME is not set; nothing made.");
    }
    if (config.find('\n') != std::string::npos) {
        throw Exception("the configuration path holds a line break: " + config);
    }
    const std::string dir = config + "/tumbra";
    const std::string settings = dir + "/" + kSettingsFileName;
    const std::string store = dir + "/registry.ini";

    TPosixFileSystem files;
    TXdgKeyStore::MakeFolders(dir);
    const TKeyStoreLock lock(store);
    const std::string text = TXdgKeyStore::ReadStore(store);
    const std::string current = TXdgKeyStore::Lookup(text, kSettingsGroup, kSettingsFileName);
    if (!current.empty() && current != settings && files.FileExists(current)) {
        const std::string alsoDone = PointDefaultStoreAt(config, current);
        Say("Tumbra already uses the settings file " + current +
            (alsoDone.empty() ? "; nothing changed." : "."));
        if (!alsoDone.empty()) {
            Say(alsoDone);
        }
        return 0;
    }
    if (firstRun && !current.empty() && current != settings) {
        // The store names a file that is not there now (on a drive not mounted, say): the
        // user's choice is not undone behind their back.
        return 0;
    }
    if (current != settings) {
        TXdgKeyStore::RefuseReadOnly(store);
    }

    struct stat st {};
    if (::stat(settings.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            throw Exception("\"" + settings + "\" is there but is not a regular file");
        }
        Say("Keeping your settings file " + settings + ".");
    } else {
        std::string error;
        switch (MakeDefaultSettings(settings, error)) {
            case TMakeResult::Made:
                Say("Made the settings file " + settings + ".");
                break;
            case TMakeResult::Existed:
                Say("Keeping your settings file " + settings + ".");
                break;
            case TMakeResult::Failed:
                throw Exception(error);
        }
    }

    if (current == settings) {
        Say("Tumbra already uses it.");
    } else {
        TXdgKeyStore::Store(store, kSettingsGroup, kSettingsFileName, settings);
        Say("Tumbra now reads and saves " + settings + ".");
    }
    if (const std::string alsoDone = PointDefaultStoreAt(config, settings); !alsoDone.empty()) {
        Say(alsoDone);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool firstRun = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--first-run") {
            firstRun = true;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: tumbra-setup-settings [--first-run]\n");
            return 0;
        } else {
            std::fprintf(stderr, "tumbra-setup-settings: unknown option: %s\n", argv[i]);
            std::fprintf(stderr, "usage: tumbra-setup-settings [--first-run]\n");
            return 2;
        }
    }
    Quiet = firstRun;
    try {
        return Run(firstRun);
    } catch (...) {
        const Exception e = CurrentException();
        std::fprintf(stderr, "tumbra-setup-settings: %s\n", e.Message().c_str());
        return 1;
    }
}
