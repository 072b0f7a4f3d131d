#include "DefaultSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "clock/SettingsFile.h"

TMakeResult MakeDefaultSettings(const std::string& path, std::string& error) {
    TFont font;
    font.Color = clWhite;
    const std::vector<std::uint8_t> record = WriteSettings(TClockSettings{}, font);

    // O_EXCL: a file made in the meantime by someone else is theirs.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) {
            return TMakeResult::Existed;
        }
        error = "Cannot create \"" + path + "\": " + std::strerror(errno);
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
