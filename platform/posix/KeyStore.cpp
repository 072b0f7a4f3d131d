#include "KeyStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "clock/Exception.h"
#include "clock/StartMode.h"

namespace {

// A store larger than this is not a hand-written list of a few keys.
constexpr std::size_t kMaxStoreBytes = 1 << 20;

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    return LowerCaseAscii(std::string(a)) == LowerCaseAscii(std::string(b));
}

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw Exception("Cannot read the key store \"" + path + "\". " + reason);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One line of the store as the reader sees it.
struct TStoreLine {
    enum TKind { Skipped, Group, Entry } Kind = Skipped;
    std::string_view Name;    // the group's or the key's
    std::string_view Value;   // an entry's, quotes taken off
    bool NamedGroup = false;  // a group line with its closing bracket
};

TStoreLine ParseLine(std::string_view raw) {
    if (raw.ends_with('\n')) {
        raw.remove_suffix(1);
    }
    const std::string_view line = Trim(raw);
    TStoreLine parsed;
    if (line.empty() || line.front() == ';' || line.front() == '#') {
        return parsed;
    }
    if (line.front() == '[') {
        // Whatever follows the last bracket is passed over; a line without one names no group.
        parsed.Kind = TStoreLine::Group;
        const std::size_t close = line.rfind(']');
        if (close != std::string_view::npos) {
            parsed.Name = Trim(line.substr(1, close - 1));
            parsed.NamedGroup = true;
        }
        return parsed;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return parsed;
    }
    parsed.Kind = TStoreLine::Entry;
    parsed.Name = Trim(line.substr(0, equals));
    std::string_view v = Trim(line.substr(equals + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        v = v.substr(1, v.size() - 2);
    }
    parsed.Value = v;
    return parsed;
}

// The lines of a store's text, each with its line end.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

bool InGroup(const TStoreLine& line, std::string_view group) {
    return line.NamedGroup && SameName(line.Name, group);
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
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
    TXdgKeyStore::RefuseReadOnly(store);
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

}  // namespace

void TXdgKeyStore::MakeFolders(const std::string& path) {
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

void TXdgKeyStore::RefuseReadOnly(const std::string& store) {
    struct stat st {};
    if (::stat(store.c_str(), &st) == 0 &&
        ((st.st_mode & 0222) == 0 || ::access(store.c_str(), W_OK) != 0)) {
        throw Exception("The key store \"" + store + "\" is read-only; it is left as it is.");
    }
}

TKeyStoreLock::TKeyStoreLock(const std::string& store) {
    const std::string path = store + ".lock";
    FFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FFd < 0) {
        throw Exception("Cannot lock the key store \"" + store + "\" (" + path + "). " +
                        std::strerror(errno));
    }
    // Another writer holds it for a moment; one that holds it for long is stuck. The wait asks
    // again every 20 ms rather than waiting on an alarm: the program's own exit watchdog is the
    // process's one timer signal.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int error = 0;
    while (::flock(FFd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        if ((error != EWOULDBLOCK && error != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            ::close(FFd);
            throw Exception("Cannot lock the key store \"" + store + "\" (" + path + "). " +
                            (error == EWOULDBLOCK ? "Another program has held it for 20 seconds."
                                                  : std::strerror(error)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TKeyStoreLock::~TKeyStoreLock() {
    ::close(FFd);
}

std::string TXdgKeyStore::DefaultConfigHome() {
    std::string home;
    if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        home = pw->pw_dir;
    }
    return home.empty() ? "" : home + "/.config";
}

std::string TXdgKeyStore::ConfigHome() {
    // A relative XDG_CONFIG_HOME is invalid and is ignored, as the XDG rules say.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return config;
    }
    return DefaultConfigHome();
}

std::string TXdgKeyStore::StorePath() {
    const std::string config = ConfigHome();
    return config.empty() ? "" : config + "/tumbra/registry.ini";
}

std::string TXdgKeyStore::Lookup(const std::string& text, const std::string& group,
                                 const std::string& key) {
    std::string_view rest(text);
    // A byte order mark that some editors put first.
    if (rest.starts_with(kByteOrderMark)) {
        rest.remove_prefix(kByteOrderMark.size());
    }
    bool inGroup = false;
    std::string value;
    for (const std::string_view raw : SplitLines(rest)) {
        const TStoreLine line = ParseLine(raw);
        if (line.Kind == TStoreLine::Group) {
            inGroup = InGroup(line, group);
        } else if (line.Kind == TStoreLine::Entry && inGroup && SameName(line.Name, key)) {
            value = line.Value;
        }
    }
    return value;
}

std::string TXdgKeyStore::Assign(const std::string& text, const std::string& group,
                                 const std::string& key, const std::string& value) {
    if (value.find('\n') != std::string::npos) {
        throw Exception("A key store cannot hold a value with a line break");
    }
    // Blanks at the ends would be dropped, and quotes at both ends taken off, when it is read.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    const bool quote = !value.empty() && (blank(value.front()) || blank(value.back()) ||
                                          value.front() == '"' || value.back() == '"');
    std::string_view rest(text);
    std::string out;
    if (rest.starts_with(kByteOrderMark)) {
        out += kByteOrderMark;
        rest.remove_prefix(kByteOrderMark.size());
    }
    const std::vector<std::string_view> lines = SplitLines(rest);
    // New lines end as the store's first line does.
    const std::string newline = !lines.empty() && lines.front().ends_with("\r\n") ? "\r\n" : "\n";
    const std::string entry = key + "=" + (quote ? "\"" + value + "\"" : value) + newline;

    // Where the key goes: the first line of it in the group, or else after the last entry of
    // the group's first appearance (its own line when it has none).
    constexpr std::size_t kNone = std::size_t(-1);
    std::size_t keyLine = kNone, groupLast = kNone;
    int appearances = 0;
    bool inGroup = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TStoreLine line = ParseLine(lines[i]);
        if (line.Kind == TStoreLine::Group) {
            inGroup = InGroup(line, group);
            if (inGroup && ++appearances == 1) {
                groupLast = i;
            }
        } else if (line.Kind == TStoreLine::Entry && inGroup) {
            if (keyLine == kNone && SameName(line.Name, key)) {
                keyLine = i;
            }
            if (appearances == 1) {
                groupLast = i;
            }
        }
    }

    inGroup = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TStoreLine line = ParseLine(lines[i]);
        if (line.Kind == TStoreLine::Group) {
            inGroup = InGroup(line, group);
        } else if (line.Kind == TStoreLine::Entry && inGroup && SameName(line.Name, key)) {
            // The first line of the key takes the value; later ones, which would win, go.
            if (i == keyLine) {
                out += entry;
            }
            continue;
        }
        out += lines[i];
        if (keyLine == kNone && i == groupLast) {
            if (!out.ends_with('\n')) {
                out += newline;
            }
            out += entry;
        }
    }
    if (groupLast == kNone) {
        if (!out.empty() && !out.ends_with('\n')) {
            out += newline;
        }
        out += "[" + group + "]" + newline + entry;
    }
    return out;
}

std::string TXdgKeyStore::ReadStore(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // No store, or no folder for it: the key is missing.
        if (errno == ENOENT || errno == ENOTDIR) {
            return "";
        }
        Fail(path, std::strerror(errno));
    }
    std::string text;
    int error = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(path, "It is not a regular file");
    } else {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                error = errno;
                break;
            }
            if (n == 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > kMaxStoreBytes) {
                ::close(fd);
                Fail(path, "It is larger than 1 MiB");
            }
        }
    }
    ::close(fd);
    if (error != 0) {
        Fail(path, std::strerror(error));
    }
    return text;
}

std::string TXdgKeyStore::ReadString(const std::string& group, const std::string& key) {
    const std::string path = StorePath();
    if (path.empty()) {
        return "";
    }
    return Lookup(ReadStore(path), group, key);
}

void TXdgKeyStore::Store(const std::string& store, const std::string& group, const std::string& key,
                         const std::string& value) {
    for (int tries = 0;; ++tries) {
        const std::string text = ReadStore(store);
        const std::string edited = Assign(text, group, key, value);
        if (Lookup(edited, group, key) != value) {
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

void TXdgKeyStore::WriteSwitch(const std::string& group, const std::string& key, bool on) {
    const std::string store = StorePath();
    if (store.empty()) {
        throw Exception("Cannot store \"" + key +
                        "\": neither XDG_CONFIG_HOME nor a home folder is known.");
    }
    // The config folder and Tumbra's folder in it are made when missing, but never the home
    // folder they stand in: a home that is not there is no place to write to.
    const std::string config = ConfigHome();
    struct stat st {};
    if (::stat(ParentOf(config).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        throw Exception("Cannot store \"" + key + "\": the folder \"" + ParentOf(config) +
                        "\" is not there.");
    }
    MakeFolders(ParentOf(store));
    const TKeyStoreLock lock(store);
    Store(store, group, key, on ? "1" : "0");
}
