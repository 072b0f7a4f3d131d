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

// Runs of the tool take turns on a store: each holds a lock on the file "registry.ini.lock"
// beside it while it reads the store, decides and writes it, so that no run writes over what
// another has just written, and what each says is what the store holds.
class TStoreLock {
  public:
    explicit TStoreLock(const std::string& store) {
        const std::string path = store + ".lock";
        FFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (FFd < 0) {
            throw Exception("Cannot lock the key store \"" + store + "\" (" + path + "). " +
                            std::strerror(errno));
        }
        // Another run holds it for a moment; one that holds it for long is stuck: the wait
        // ends with an alarm.
        struct sigaction wake {
        }, previous{};
        wake.sa_handler = [](int) {};
        sigemptyset(&wake.sa_mask);
        ::sigaction(SIGALRM, &wake, &previous);
        ::alarm(20);
        const int locked = ::flock(FFd, LOCK_EX);
        const int error = errno;
        ::alarm(0);
        ::sigaction(SIGALRM, &previous, nullptr);
        if (locked != 0) {
            ::close(FFd);
            throw Exception("Cannot lock the key store \"" + store + "\" (" + path + "). " +
                            (error == EINTR ? "Another program has held it for 20 seconds."
                                            : std::strerror(error)));
        }
    }
    ~TStoreLock() { ::close(FFd); }
    TStoreLock(const TStoreLock&) = delete;
    TStoreLock& operator=(const TStoreLock&) = delete;

  private:
    int FFd = -1;
};

// Throws for a store the user made read-only (no write bit, or no right to write it): it is
// kept as it is.
void RefuseReadOnly(const std::string& store) {
    struct stat st {};
    if (::stat(store.c_str(), &st) == 0 &&
        ((st.st_mode & 0222) == 0 || ::access(store.c_str(), W_OK) != 0)) {
        throw Exception("The key store \"" + store + "\" is read-only; it is left as it is.");
    }
}

enum class TWrite { Done, Changed };

// Puts text in the store's place as one step: a new file beside it takes the text, the store's
// mode and owner, and then swaps places with the store, which is at its name at every moment.
// When what it swapped out is not the text that was read (another program wrote the store
// meanwhile), that is swapped back and the caller edits it anew (Changed). A store that is a
// symbolic link stays one: the file it leads to is the one replaced.
TWrite WriteStore(const std::string& store, const std::string& read, const std::string& text) {
    const std::string target = FollowLinks(store);
    const auto fail = [&](int error) {
        throw Exception("Cannot write the key store \"" + store + "\". " + std::strerror(error));
    };
    RefuseReadOnly(store);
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
    TWrite result = TWrite::Done;
    if (error == 0 && !existed) {
        // Only where no store is; one made meanwhile is edited anew.
        int moved = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(),
                                RENAME_NOREPLACE) == 0
                        ? 0
                        : errno;
        if (moved == EINVAL || moved == ENOSYS) {
            moved = ::link(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
        }
        if (moved == EEXIST) {
            result = TWrite::Changed;
        } else {
            error = moved;
        }
    } else if (error == 0) {
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) ==
            0) {
            bool same = false;
            try {
                same = TXdgKeyStore::ReadStore(temporary) == read;
            } catch (const Exception&) {
            }
            if (!same) {
                // Back in its place, and read again by the caller.
                if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(),
                                RENAME_EXCHANGE) != 0) {
                    throw Exception("The key store \"" + store +
                                    "\" was changed by another program while it was written, "
                                    "and cannot be put back (" +
                                    std::strerror(errno) + "): that program's store is at " +
                                    temporary + ".");
                }
                result = TWrite::Changed;
            }
        } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            // A file system that cannot swap names: the store is replaced.
            if (::rename(temporary.c_str(), target.c_str()) != 0) {
                error = errno;
            }
        } else {
            error = errno;
        }
    }
    ::unlink(temporary.c_str());
    if (error != 0) {
        fail(error);
    }
    return result;
}

// Sets the key of the store at path to settings, on the store as it is now (the caller holds
// its lock); the edited text is read back as Tumbra reads it before it is written.
void PointStoreAt(const std::string& store, const std::string& settings) {
    for (int tries = 0;; ++tries) {
        const std::string text = TXdgKeyStore::ReadStore(store);
        const std::string edited =
            TXdgKeyStore::Assign(text, kSettingsGroup, kSettingsFileName, settings);
        if (TXdgKeyStore::Lookup(edited, kSettingsGroup, kSettingsFileName) != settings) {
            throw Exception("The key store \"" + store + "\" does not read back as written");
        }
        if (WriteStore(store, text, edited) == TWrite::Done) {
            break;
        }
        if (tries == 5) {
            throw Exception("The key store \"" + store +
                            "\" was changed by another program each time it was read; it is "
                            "left as that program wrote it.");
        }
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
    MakeFolders(defaultConfig + "/tumbra");
    const TStoreLock lock(store);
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
    PointStoreAt(store, uses);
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
    MakeFolders(dir);
    const TStoreLock lock(store);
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
        RefuseReadOnly(store);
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
        PointStoreAt(store, settings);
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
