#pragma once

#include "clock/Platform.h"

// Settings-file access over POSIX files with an exclusive, non-blocking lock.
class TPosixFileSystem final : public IFileSystem {
  public:
    bool FileExists(const std::string& path) override;
    std::vector<std::uint8_t> ReadFile(const std::string& path) override;
    void WriteFileStart(const std::string& path, const std::vector<std::uint8_t>& data) override;
};
