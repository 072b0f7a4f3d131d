#include "SettingsFile.h"

#include <algorithm>
#include <cstring>

#include "Exception.h"

bool TFieldReader::ReadExactly(std::uint8_t* buffer, std::size_t count) {
    if (FEnded || FFile.Remaining() < count) {
        FEnded = true;
        return false;
    }
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = FFile.Read(buffer + done, count - done);
        if (n == 0) {
            // The file got shorter since its size was taken.
            FEnded = true;
            return false;
        }
        done += n;
    }
    return true;
}

bool TFieldReader::ReadByte(std::uint8_t& value) {
    return ReadExactly(&value, 1);
}

bool TFieldReader::ReadUInt32(std::uint32_t& value) {
    std::uint8_t b[4];
    if (!ReadExactly(b, sizeof b)) {
        return false;
    }
    value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
}

bool TFieldReader::ReadInt32(std::int32_t& value) {
    std::uint32_t raw;
    if (!ReadUInt32(raw)) {
        return false;
    }
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool TFieldReader::ReadBytes(std::size_t count, std::string& bytes) {
    // The size is checked before anything is allocated, so that a length field cannot make us
    // allocate more than the file holds.
    if (FEnded || FFile.Remaining() < count) {
        FEnded = true;
        return false;
    }
    std::string buffer(count, '\0');
    if (!ReadExactly(reinterpret_cast<std::uint8_t*>(buffer.data()), count)) {
        return false;
    }
    bytes = std::move(buffer);
    return true;
}

void TFieldWriter::WriteUInt32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        FBytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

bool ReadFont(TFieldReader& in, TFont& font) {
    std::uint32_t color;
    if (!in.ReadUInt32(color)) {
        return false;
    }
    font.Color = color;

    std::int32_t length;
    if (!in.ReadInt32(length)) {
        return false;
    }
    // A negative length cannot say where the style lies, and no face has a name of more than
    // kMaxFaceNameBytes: either is damaged data, and the rest keeps its values.
    if (length < 0 || static_cast<std::size_t>(length) > kMaxFaceNameBytes) {
        return false;
    }
    std::string name;
    if (!in.ReadBytes(static_cast<std::size_t>(length), name)) {
        return false;
    }
    // Each ill-formed byte becomes a three-byte replacement: a name that grows beyond what a
    // save can store is damaged data too, and the face stays.
    if (std::string text = DecodeUtf8(name); !text.empty() && text.size() <= kMaxFaceNameBytes) {
        font.Name = std::move(text);
    }

    std::uint32_t style;
    if (!in.ReadUInt32(style)) {
        return false;
    }
    font.Style = static_cast<std::uint8_t>(style & 0xFF);
    return true;
}

void WriteFont(TFieldWriter& out, const TFont& font) {
    // A longer name would be read back as damaged data.
    if (font.Name.size() > kMaxFaceNameBytes) {
        throw Exception("The font name is too long to store (more than " +
                        std::to_string(kMaxFaceNameBytes) + " bytes)");
    }
    out.WriteUInt32(font.Color);
    out.WriteInt32(static_cast<std::int32_t>(font.Name.size()));
    out.WriteBytes(font.Name);
    out.WriteUInt32(font.Style);
}

bool ReadSettings(IInputFile& file, TClockSettings& settings, TFont& font) {
    TFieldReader in(file);
    std::uint8_t flag;
    if (!in.ReadByte(flag)) {
        return false;
    }
    settings.F24Hour = flag != 0;
    if (!in.ReadByte(flag)) {
        return false;
    }
    settings.ShowSeconds = flag != 0;
    std::uint32_t color;
    if (!in.ReadUInt32(color)) {
        return false;
    }
    settings.BackColor = color;
    if (!in.ReadUInt32(color)) {
        return false;
    }
    settings.FrameColor = color;
    return ReadFont(in, font);
}

std::vector<std::uint8_t> WriteSettings(const TClockSettings& settings, const TFont& font) {
    TFieldWriter out;
    out.WriteByte(settings.F24Hour ? 1 : 0);
    out.WriteByte(settings.ShowSeconds ? 1 : 0);
    out.WriteUInt32(settings.BackColor);
    out.WriteUInt32(settings.FrameColor);
    WriteFont(out, font);
    return out.Bytes();
}

std::string DecodeUtf8(std::string_view bytes) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The continuation bytes a lead byte needs, and the range its first one must lie in:
        // that range shuts out overlong forms, surrogates and code points beyond U+10FFFF.
        int need = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
        } else if (lead == 0xE0) {
            need = 2;
            low = 0xA0;
        } else if (lead == 0xED) {
            need = 2;
            high = 0x9F;
        } else if (lead >= 0xE1 && lead <= 0xEF) {
            need = 2;
        } else if (lead == 0xF0) {
            need = 3;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            need = 3;
        } else if (lead == 0xF4) {
            need = 3;
            high = 0x8F;
        } else {
            text += kReplacement;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool whole = true;
        for (int k = 0; k < need; ++k, ++j) {
            const auto b = j < n ? static_cast<unsigned char>(bytes[j]) : 0;
            if (j >= n || b < low || b > high) {
                whole = false;
                break;
            }
            low = 0x80;
            high = 0xBF;
        }
        // An incomplete sequence becomes one replacement; the byte that broke it is looked at
        // again as a character of its own.
        if (whole) {
            text.append(bytes.substr(i, j - i));
        } else {
            text += kReplacement;
        }
        i = j;
    }
    return text;
}

namespace {

bool IsSeparator(char c, TPathStyle style) {
    return c == '/' || (style == TPathStyle::Windows && c == '\\');
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "/..." on POSIX; a drive "C:\..." or a network share "\\server\..." on Windows.
bool IsAbsolutePath(const std::string& path, TPathStyle style) {
    if (style == TPathStyle::Posix) {
        return !path.empty() && path.front() == '/';
    }
    const bool drive =
        path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2], style);
    const bool share =
        path.size() >= 2 && IsSeparator(path[0], style) && IsSeparator(path[1], style);
    return drive || share;
}

}  // namespace

std::string ExtractFileDir(const std::string& path, TPathStyle style) {
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsSeparator(path[i], style)) {
            last = i;
        }
    }
    if (last == std::string::npos) {
        return "";
    }
    std::string dir = path.substr(0, last);
    while (!dir.empty() && IsSeparator(dir.back(), style)) {
        dir.pop_back();
    }
    if (style == TPathStyle::Windows) {
        // A drive's root keeps its separator: "C:\" and not "C:", which names the drive's current
        // folder.
        if (dir.size() == 2 && IsDriveLetter(dir[0]) && dir[1] == ':') {
            return dir + path[2];
        }
        return dir.empty() ? std::string(1, path[0]) : dir;
    }
    return dir.empty() ? "/" : dir;
}

std::string SettingsPathBeside(const std::string& exeName, TPathStyle style) {
    // A name relative to the current folder would make the settings follow wherever the program
    // was started from: a program whose place is not known has no file beside it.
    if (!IsAbsolutePath(exeName, style)) {
        throw Exception("Cannot find the settings file: the program's own path is not known (\"" +
                        exeName + "\")");
    }
    const std::string dir = ExtractFileDir(exeName, style);
    const char separator = style == TPathStyle::Windows ? '\\' : '/';
    return IsSeparator(dir.back(), style) ? dir + kSettingsFileName
                                          : dir + separator + kSettingsFileName;
}

std::size_t TMemoryFile::Read(std::uint8_t* buffer, std::size_t count) {
    const std::size_t n = std::min(count, FBytes.size() - FPosition);
    if (n > 0) {
        std::memcpy(buffer, FBytes.data() + FPosition, n);
    }
    FPosition += n;
    return n;
}
