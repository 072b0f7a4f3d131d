#pragma once

#include "clock/Platform.h"

// The settings file through CreateFileW without sharing: an open that meets another open of
// the same file, in this process or another, fails at once.
class TWin32FileSystem final : public IFileSystem {
  public:
    bool FileExists(const std::string& path) override;
    std::unique_ptr<IInputFile> OpenRead(const std::string& path) override;
    void WriteFileStart(const std::string& path, const std::vector<std::uint8_t>& data) override;
};
