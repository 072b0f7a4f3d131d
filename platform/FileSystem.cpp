#include "FileSystem.h"

#include <filesystem>

#include "clock/Exception.h"

bool TPosixFileSystem::FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::vector<std::uint8_t> TPosixFileSystem::ReadFile(const std::string& path) {
    throw Exception("Cannot open \"" + path + "\": reading is not available yet");
}

void TPosixFileSystem::WriteFileStart(const std::string& path, const std::vector<std::uint8_t>&) {
    throw Exception("Cannot open \"" + path + "\": writing is not available yet");
}
