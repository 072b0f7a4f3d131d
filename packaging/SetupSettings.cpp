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
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a folder and the folders above it that are missing, each private to the user, as the
// XDG rules ask of new config folders.
void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            throw Exception("Cannot make the folder \"" + part + "\". " + std::strerror(errno));
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        throw Exception("\"" + path + "\" is not a folder");
    }
}

// The file a path leads to through its symbolic links, which may not exist yet.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            throw Exception("Cannot follow the link \"" + path + "\". " +
                            std::strerror(n < 0 ? errno : ENAMETOOLONG));
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : ParentOf(path) + "/" + target;
    }
    throw Exception("Cannot follow the link \"" + path + "\". " + std::strerror(ELOOP));
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Replaces the store's text as one step: a new file beside it takes the text, the store's mode
// and owner, and then its place. A store that is a symbolic link stays one: the file it leads to
// is the one replaced.
void WriteStore(const std::string& store, const std::string& text) {
    const std::string target = FollowLinks(store);
    const auto fail = [&](int error) {
        throw Exception("Cannot write the key store \"" + store + "\". " + std::strerror(error));
    };
    struct stat st {};
    const bool existed = ::stat(target.c_str(), &st) == 0;
    const mode_t mode = existed ? st.st_mode & 07777 : 0666 & ~CurrentUmask();
    std::string temporary =
        ParentOf(target) + "/." + target.substr(target.rfind('/') + 1) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(errno);
    }
    int error = 0;
    for (std::size_t done = 0; done < text.size() && error == 0;) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (error == 0 && ::fchmod(fd, mode) != 0) {
        error = errno;
    }
    if (error == 0 && existed) {
        // Only root may give a file away; anyone else keeps the owner they are.
        (void)!::fchown(fd, st.st_uid, st.st_gid);
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        fail(error);
    }
}

// Sets the key of the store at path to settings; the result is read back as Tumbra reads it.
void PointStoreAt(const std::string& store, const std::string& text, const std::string& settings) {
    const std::string edited =
        TXdgKeyStore::Assign(text, kSettingsGroup, kSettingsFileName, settings);
    WriteStore(store, edited);
    const std::string stored =
        TXdgKeyStore::Lookup(TXdgKeyStore::ReadStore(store), kSettingsGroup, kSettingsFileName);
    if (stored != settings) {
        throw Exception("The key store \"" + store + "\" does not read back as written");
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
    MakeFolders(defaultConfig + "/tumbra");
    PointStoreAt(store, text, uses);
    return "The screen savers, which start Tumbra without XDG_CONFIG_HOME, use it too: " + store +
           " names it.";
}

int Run(bool firstRun) {
    const std::string config = TXdgKeyStore::ConfigHome();
    if (config.empty()) {
        throw Exception("HOME is not set");
    }
    if (config.find('\n') != std::string::npos) {
        throw Exception("the configuration path holds a line break: " + config);
    }
    const std::string dir = config + "/tumbra";
    const std::string settings = dir + "/" + kSettingsFileName;
    const std::string store = dir + "/registry.ini";

    TPosixFileSystem files;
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

    MakeFolders(dir);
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
        PointStoreAt(store, text, settings);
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
