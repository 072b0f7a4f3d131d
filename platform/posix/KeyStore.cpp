#include "KeyStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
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

}  // namespace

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
