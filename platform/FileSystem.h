#pragma once

#include <cstddef>

#include "clock/Platform.h"

// Writes all size bytes of data at the start of the open file fd, asking again after a write
// that took only part or was interrupted. Returns 0, or the error number of the failure (EIO
// for a write that took nothing).
int WriteAllAtStart(int fd, const void* data, std::size_t size);

// Settings-file access over POSIX files. Every open takes an exclusive, non-blocking flock, so
// that a second Tumbra process opening the same file fails at once instead of waiting.
class TPosixFileSystem final : public IFileSystem {
  public:
    bool FileExists(const std::string& path) override;
    std::unique_ptr<IInputFile> OpenRead(const std::string& path) override;
    void WriteFileStart(const std::string& path, const std::vector<std::uint8_t>& data) override;
};
