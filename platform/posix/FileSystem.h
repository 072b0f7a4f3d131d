#pragma once

#include "clock/Platform.h"

// Settings-file access over POSIX files. Every open takes an exclusive, non-blocking flock, so
// that a second Tumbra process opening the same file fails at once instead of waiting.
class TPosixFileSystem final : public IFileSystem {
  public:
    bool FileExists(const std::string& path) override;
    std::unique_ptr<IInputFile> OpenRead(const std::string& path) override;
    void WriteFileStart(const std::string& path, const std::vector<std::uint8_t>& data) override;
};
