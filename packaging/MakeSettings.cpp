// tumbra-make-settings PATH: creates a settings file with the defaults at PATH, unless a file
// is already there; an existing file (the user's saved settings) is never touched.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "clock/SettingsFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    const char* path = argv[1];
    TFont font;
    font.Color = clWhite;
    const std::vector<std::uint8_t> record = WriteSettings(TClockSettings{}, font);

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) {
            return 0;
        }
        std::fprintf(stderr, "Cannot create \"%s\": %s\n", path, std::strerror(errno));
        return 1;
    }
    std::size_t done = 0;
    int error = 0;
    while (done < record.size()) {
        const ssize_t n = ::write(fd, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        // A half-written file would later load as something nobody chose.
        ::unlink(path);
        std::fprintf(stderr, "Cannot write \"%s\": %s\n", path, std::strerror(error));
        return 1;
    }
    return 0;
}
