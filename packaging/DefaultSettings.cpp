#include "DefaultSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "clock/SettingsFile.h"

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why path, where O_EXCL found something, cannot be taken for a settings file: "" when it is a
// regular file (through its links), the user's own.
std::string WhyNotAFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            return "";
        }
        return S_ISDIR(st.st_mode) ? "it is a folder" : "it is there but is not a regular file";
    }
    const int error = errno;
    switch (error) {
        case ENOENT:
            return "it is a symbolic link to a file that does not exist";
        case ENOTDIR:
            return "it is a symbolic link through something that is not a folder";
        case ELOOP:
            return "it is a loop of symbolic links";
        default:
            return std::strerror(error);
    }
}

}  // namespace

TMakeResult MakeDefaultSettings(const std::string& path, std::string& error) {
    TFont font;
    font.Color = clWhite;
    const std::vector<std::uint8_t> record = WriteSettings(TClockSettings{}, font);

    // O_EXCL: a file made in the meantime by someone else is theirs.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int failure = errno;
        std::string why = std::strerror(failure);
        if (failure == EEXIST) {
            why = WhyNotAFile(path);
            if (why.empty()) {
                return TMakeResult::Existed;
            }
        } else if (failure == ENOENT) {
            why = "the folder \"" + FolderOf(path) + "\" does not exist";
        }
        error = "Cannot create \"" + path + "\": " + why;
        return TMakeResult::Failed;
    }
    std::size_t done = 0;
    int failure = 0;
    while (done < record.size()) {
        const ssize_t n = ::write(fd, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failure = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        // A half-written file would later load as something nobody chose.
        ::unlink(path.c_str());
        error = "Cannot write \"" + path + "\": " + std::strerror(failure);
        return TMakeResult::Failed;
    }
    return TMakeResult::Made;
}
