#include "FileSystem.h"

#include <algorithm>

#include "Text.h"
#include "Win32.h"
#include "clock/Exception.h"

namespace {

// Closes a file handle when the scope ends.
class THandle {
  public:
    explicit THandle(HANDLE handle) : FHandle(handle) {}
    ~THandle() {
        if (FHandle != INVALID_HANDLE_VALUE) {
            CloseHandle(FHandle);
        }
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return FHandle; }

  private:
    HANDLE FHandle;
};

// Never creates, never shares.
HANDLE OpenExisting(const std::string& path, DWORD access) {
    const HANDLE h = CreateFileW(Widen(path).c_str(), access, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        throw Exception("Cannot open file \"" + path + "\". " + SystemErrorText(GetLastError()));
    }
    return h;
}

class TWin32InputFile final : public IInputFile {
  public:
    TWin32InputFile(std::string path, HANDLE handle) : FPath(std::move(path)), FFile(handle) {}

    std::uint64_t Remaining() override {
        LARGE_INTEGER size{};
        LARGE_INTEGER position{};
        const LARGE_INTEGER zero{};
        if (!GetFileSizeEx(FFile.Get(), &size) ||
            !SetFilePointerEx(FFile.Get(), zero, &position, FILE_CURRENT)) {
            throw Exception("Cannot read file \"" + FPath + "\". " +
                            SystemErrorText(GetLastError()));
        }
        return size.QuadPart > position.QuadPart
                   ? static_cast<std::uint64_t>(size.QuadPart - position.QuadPart)
                   : 0;
    }

    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 20));
            DWORD n = 0;
            if (!ReadFile(FFile.Get(), buffer + done, chunk, &n, nullptr)) {
                throw Exception("Cannot read file \"" + FPath + "\". " +
                                SystemErrorText(GetLastError()));
            }
            if (n == 0) {
                break;
            }
            done += n;
        }
        return done;
    }

  private:
    std::string FPath;
    THandle FFile;
};

}  // namespace

bool TWin32FileSystem::FileExists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::unique_ptr<IInputFile> TWin32FileSystem::OpenRead(const std::string& path) {
    return std::make_unique<TWin32InputFile>(path, OpenExisting(path, GENERIC_READ));
}

void TWin32FileSystem::WriteFileStart(const std::string& path,
                                      const std::vector<std::uint8_t>& data) {
    const THandle file(OpenExisting(path, GENERIC_WRITE));
    std::size_t done = 0;
    while (done < data.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 20));
        if (!WriteFile(file.Get(), data.data() + done, chunk, &n, nullptr) || n == 0) {
            throw Exception("Cannot write file \"" + path + "\". " +
                            SystemErrorText(GetLastError()));
        }
        done += n;
    }
}
