#pragma once

// Temporary folders and files, and child processes, for tests on real files.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clock/Exception.h"

using TBytes = std::vector<std::uint8_t>;

// A folder under /tmp, removed with everything in it when the object goes. Others may enter
// it, so that a child process with fewer rights can reach the files inside.
class TTempDir {
  public:
    TTempDir() {
        char name[] = "/tmp/tumbra-test.XXXXXX";
        if (::mkdtemp(name) == nullptr) {
            throw Exception("mkdtemp failed");
        }
        FPath = name;
        ::chmod(name, 0755);
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return FPath; }
    std::string operator/(const std::string& name) const { return FPath + "/" + name; }

  private:
    std::string FPath;
};

inline void WriteBytes(const std::string& path, const TBytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, TBytes(text.begin(), text.end()));
}

inline TBytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs fn in a forked child and returns the text it returned, or "exception: " and the
// message of the Exception it threw.
template <class Fn>
std::string InChild(Fn fn) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return "pipe failed";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        try {
            out = fn();
        } catch (const Exception& e) {
            out = "exception: " + e.Message();
        } catch (...) {
            out = "unknown exception";
        }
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) {
        out += " [child died]";
    }
    return out;
}

// Another process that holds a file open and locked until the object goes, as a second
// Tumbra would.
class TLockHolder {
  public:
    explicit TLockHolder(const std::string& path) {
        int ready[2], release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) {
            return;
        }
        FPid = ::fork();
        if (FPid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.c_str(), O_RDONLY);
            const char state = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'L' : 'E';
            (void)!::write(ready[1], &state, 1);
            char c;
            (void)!::read(release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        FRelease = release[1];
        char state = 0;
        Locked = ::read(ready[0], &state, 1) == 1 && state == 'L';
        ::close(ready[0]);
    }
    ~TLockHolder() {
        if (FRelease >= 0) {
            ::close(FRelease);
        }
        if (FPid > 0) {
            int status;
            ::waitpid(FPid, &status, 0);
        }
    }
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;

    bool Locked = false;

  private:
    pid_t FPid = -1;
    int FRelease = -1;
};

// Sets an environment variable, or removes it for nullptr, until the object goes.
class TEnvVar {
  public:
    TEnvVar(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) {
            FOld = old;
            FHad = true;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~TEnvVar() {
        if (FHad) {
            ::setenv(FName.c_str(), FOld.c_str(), 1);
        } else {
            ::unsetenv(FName.c_str());
        }
    }
    TEnvVar(const TEnvVar&) = delete;
    TEnvVar& operator=(const TEnvVar&) = delete;

  private:
    std::string FName, FOld;
    bool FHad = false;
};
