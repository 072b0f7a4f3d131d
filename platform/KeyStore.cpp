#include "KeyStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "clock/Exception.h"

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
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw Exception("Cannot read the key store \"" + path + "\". " + reason);
}

}  // namespace

std::string TXdgKeyStore::StorePath() {
    // A relative XDG_CONFIG_HOME is invalid and is ignored, as the XDG rules say.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/tumbra/registry.ini";
    }
    std::string home;
    if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        home = pw->pw_dir;
    }
    if (home.empty()) {
        return "";
    }
    return home + "/.config/tumbra/registry.ini";
}

std::string TXdgKeyStore::Lookup(const std::string& text, const std::string& group,
                                 const std::string& key) {
    std::string_view rest(text);
    // A byte order mark that some editors put first.
    if (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);
    }
    bool inGroup = false;
    std::string value;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line =
            Trim(end == std::string_view::npos ? rest : rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            const std::size_t close = line.rfind(']');
            inGroup =
                close != std::string_view::npos && SameName(Trim(line.substr(1, close - 1)), group);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos ||
            !SameName(Trim(line.substr(0, equals)), key)) {
            continue;
        }
        std::string_view v = Trim(line.substr(equals + 1));
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
            v = v.substr(1, v.size() - 2);
        }
        value = v;
    }
    return value;
}

std::string TXdgKeyStore::ReadString(const std::string& group, const std::string& key) {
    const std::string path = StorePath();
    if (path.empty()) {
        return "";
    }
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
    return Lookup(text, group, key);
}
