#include "KeyStore.h"

#include <algorithm>

#include "Text.h"
#include "Win32.h"
#include "clock/Exception.h"

namespace {

// Closes a registry key when the scope ends.
class TKey {
  public:
    TKey() = default;
    ~TKey() {
        if (FKey != nullptr) {
            RegCloseKey(FKey);
        }
    }
    TKey(const TKey&) = delete;
    TKey& operator=(const TKey&) = delete;
    HKEY* Out() { return &FKey; }
    HKEY Get() const { return FKey; }

  private:
    HKEY FKey = nullptr;
};

[[noreturn]] void Fail(const std::string& group, const std::string& key, const std::string& why) {
    throw Exception("Cannot read the registry value \"" + key + "\" of HKEY_CURRENT_USER\\" +
                    group + ". " + why);
}

// The text with its environment variables put in; a variable that is not set stays as it
// stands, so the path names no file and is passed over as a missing file is.
std::wstring Expanded(const std::wstring& text) {
    std::wstring out(text.size() + 1, L'\0');
    for (;;) {
        const DWORD n =
            ExpandEnvironmentStringsW(text.c_str(), out.data(), static_cast<DWORD>(out.size()));
        if (n == 0) {
            return text;
        }
        if (n <= out.size()) {
            out.resize(n - 1);
            return out;
        }
        out.assign(n, L'\0');
    }
}

}  // namespace

std::string TRegistryKeyStore::ReadString(const std::string& group, const std::string& key) {
    std::string path = group;
    std::replace(path.begin(), path.end(), '/', '\\');
    TKey open;
    LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, Widen(path).c_str(), 0, KEY_READ, open.Out());
    if (status == ERROR_FILE_NOT_FOUND) {
        return "";
    }
    if (status != ERROR_SUCCESS) {
        Fail(path, key, SystemErrorText(static_cast<DWORD>(status)));
    }
    const std::wstring name = Widen(key);
    DWORD type = 0;
    DWORD bytes = 0;
    status = RegQueryValueExW(open.Get(), name.c_str(), nullptr, &type, nullptr, &bytes);
    if (status == ERROR_FILE_NOT_FOUND) {
        return "";
    }
    if (status != ERROR_SUCCESS) {
        Fail(path, key, SystemErrorText(static_cast<DWORD>(status)));
    }
    // Plain and expandable strings; the latter name the environment's variables ("%APPDATA%").
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        Fail(path, key, "The value is not a string");
    }
    // The value may change between the two calls: read until the buffer was large enough.
    std::wstring text;
    for (;;) {
        text.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        status = RegQueryValueExW(open.Get(), name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(text.data()), &size);
        if (status == ERROR_MORE_DATA) {
            bytes = size;
            continue;
        }
        if (status != ERROR_SUCCESS) {
            Fail(path, key, SystemErrorText(static_cast<DWORD>(status)));
        }
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            Fail(path, key, "The value is not a string");
        }
        text.resize(size / sizeof(wchar_t));
        break;
    }
    // A stored string may or may not hold its terminator; the text ends at the first one.
    text.resize(std::min(text.size(), text.find(L'\0')));
    if (type == REG_EXPAND_SZ) {
        text = Expanded(text);
    }
    return Narrow(text);
}

bool TRegistryKeyStore::LoadSwitch(const std::string& group, const std::string& key) {
    std::string path = group;
    std::replace(path.begin(), path.end(), '/', '\\');
    TKey open;
    LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, Widen(path).c_str(), 0, KEY_READ, open.Out());
    if (status == ERROR_FILE_NOT_FOUND) {
        return false;
    }
    if (status != ERROR_SUCCESS) {
        Fail(path, key, SystemErrorText(static_cast<DWORD>(status)));
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    status = RegQueryValueExW(open.Get(), Widen(key).c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(&value), &size);
    // A value larger than a DWORD is of another type: off, as any other type is.
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_MORE_DATA) {
        return false;
    }
    if (status != ERROR_SUCCESS) {
        Fail(path, key, SystemErrorText(static_cast<DWORD>(status)));
    }
    return type == REG_DWORD && size == sizeof value && value == 1;
}

void TRegistryKeyStore::WriteSwitch(const std::string& group, const std::string& key, bool on) {
    std::string path = group;
    std::replace(path.begin(), path.end(), '/', '\\');
    const auto fail = [&](LONG status) {
        throw Exception("Cannot store the registry value \"" + key + "\" of HKEY_CURRENT_USER\\" +
                        path + ". " + SystemErrorText(static_cast<DWORD>(status)));
    };
    TKey open;
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, Widen(path).c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, open.Out(), nullptr);
    if (status != ERROR_SUCCESS) {
        fail(status);
    }
    const DWORD value = on ? 1 : 0;
    status = RegSetValueExW(open.Get(), Widen(key).c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&value), sizeof value);
    if (status != ERROR_SUCCESS) {
        fail(status);
    }
}
