#include "FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "clock/Exception.h"

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

[[noreturn]] void FailOpen(const std::string& path, const std::string& reason) {
    throw Exception("Cannot open file \"" + path + "\". " + reason);
}

// An open, locked file descriptor, closed when the object goes. Closing also drops the lock.
class TLockedFile {
  public:
    TLockedFile(const std::string& path, int access) : FPath(path) {
        // O_NONBLOCK: a FIFO put where the file should be must not hold the open up. It changes
        // nothing for regular files.
        FFd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (FFd < 0) {
            FailOpen(path, Reason(errno));
        }
        struct stat st {};
        if (::fstat(FFd, &st) != 0) {
            const int error = errno;
            Close();
            FailOpen(path, Reason(error));
        }
        if (!S_ISREG(st.st_mode)) {
            Close();
            FailOpen(path, "It is not a regular file");
        }
        FSize = static_cast<std::uint64_t>(st.st_size);
        int locked;
        do {
            locked = ::flock(FFd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            Close();
            FailOpen(path, error == EWOULDBLOCK ? "The file is in use by another process"
                                                : Reason(error));
        }
    }
    ~TLockedFile() { Close(); }
    TLockedFile(const TLockedFile&) = delete;
    TLockedFile& operator=(const TLockedFile&) = delete;

    int Fd() const { return FFd; }
    std::uint64_t Size() const { return FSize; }
    const std::string& Path() const { return FPath; }

    // Closes and reports what close saw: on some file systems a failed write shows up only here.
    int CloseChecked() {
        const int result = ::close(FFd);
        const int error = result == 0 ? 0 : errno;
        FFd = -1;
        // Linux frees the descriptor even when close fails with EINTR.
        return error == EINTR ? 0 : error;
    }

  private:
    void Close() {
        if (FFd >= 0) {
            ::close(FFd);
            FFd = -1;
        }
    }

    std::string FPath;
    int FFd = -1;
    std::uint64_t FSize = 0;
};

class TPosixInputFile final : public IInputFile {
  public:
    explicit TPosixInputFile(const std::string& path) : FFile(path, O_RDONLY) {}

    std::uint64_t Remaining() override {
        return FPosition < FFile.Size() ? FFile.Size() - FPosition : 0;
    }

    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::read(FFile.Fd(), buffer + done, count - done);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw Exception("Cannot read file \"" + FFile.Path() + "\". " + Reason(errno));
            }
            if (n == 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        FPosition += done;
        return done;
    }

  private:
    TLockedFile FFile;
    std::uint64_t FPosition = 0;
};

}  // namespace

bool TPosixFileSystem::FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<IInputFile> TPosixFileSystem::OpenRead(const std::string& path) {
    return std::make_unique<TPosixInputFile>(path);
}

void TPosixFileSystem::WriteFileStart(const std::string& path,
                                      const std::vector<std::uint8_t>& data) {
    // Never O_CREAT or O_TRUNC: a missing file is an error, and bytes after the record stay.
    TLockedFile file(path, O_WRONLY);
    const auto fail = [&](int error) {
        throw Exception("Cannot write file \"" + path + "\". " + Reason(error));
    };
    // The record is small, so it goes in one write at the start; a file system that takes
    // only part of it is asked again for the rest, and any error is reported.
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n =
            ::pwrite(file.Fd(), data.data() + done, data.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
        }
        if (n == 0) {
            fail(EIO);
        }
        done += static_cast<std::size_t>(n);
    }
    // Write-back errors (a full disk on some file systems, an I/O error) surface here.
    if (::fsync(file.Fd()) != 0) {
        fail(errno);
    }
    if (const int error = file.CloseChecked(); error != 0) {
        fail(error);
    }
}
