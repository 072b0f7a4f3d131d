#pragma once

// The settings file: a little-endian binary record with no header, 22 bytes plus the face
// name's UTF-8 bytes.
//
//   0  1  24-hour flag (any non-zero byte is on; written as 1 or 0)
//   1  1  seconds flag
//   2  4  background colour
//   6  4  frame colour
//  10  4  font colour
//  14  4  N, the face name's length in bytes, signed
//  18  N  face name, UTF-8, no terminator
//  18+N 4 font style in the low byte; the upper three bytes are written as 0 and ignored

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform.h"
#include "Types.h"

// The file's name, which is also the name of the key that may hold its full path.
inline constexpr const char* kSettingsFileName = "Tumbra.ini";
// The key-store group that holds that key.
inline constexpr const char* kSettingsGroup = "Control Panel/Desktop";
// The record's length without the face name.
inline constexpr std::size_t kSettingsFixedBytes = 22;
// The longest face name a file may hold, in bytes. Real family names are a few dozen bytes; a
// longer length field is damaged data, and reading it would only cost time and memory.
inline constexpr std::size_t kMaxFaceNameBytes = 1024;

// The settings besides the font, with the values that apply when no file holds them.
struct TClockSettings {
    bool F24Hour = false;
    bool ShowSeconds = false;
    TColor BackColor = 0x0F0F0F;
    TColor FrameColor = 0x1E1E1E;

    bool operator==(const TClockSettings&) const = default;
};

// Reads little-endian fields from an open file. It never reads past the end of the file and
// never allocates more than the file still holds: a field that the file does not hold in full
// is not taken, and once one is missing every later read fails too.
class TFieldReader {
  public:
    explicit TFieldReader(IInputFile& file) : FFile(file) {}

    bool ReadByte(std::uint8_t& value);
    bool ReadUInt32(std::uint32_t& value);
    bool ReadInt32(std::int32_t& value);
    // Reads exactly count bytes.
    bool ReadBytes(std::size_t count, std::string& bytes);

  private:
    bool ReadExactly(std::uint8_t* buffer, std::size_t count);

    IInputFile& FFile;
    bool FEnded = false;
};

// Collects little-endian fields for one write.
class TFieldWriter {
  public:
    void WriteByte(std::uint8_t value) { FBytes.push_back(value); }
    void WriteUInt32(std::uint32_t value);
    void WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
    void WriteBytes(std::string_view bytes) {
        FBytes.insert(FBytes.end(), bytes.begin(), bytes.end());
    }

    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

  private:
    std::vector<std::uint8_t> FBytes;
};

// The font's colour, face name and style. A name of no bytes, one the file does not hold in
// full, or one longer than kMaxFaceNameBytes leaves the face as it was; a style the file does
// not hold leaves the style. Returns false when the file ended before the style, or its name
// length is damaged.
bool ReadFont(TFieldReader& in, TFont& font);
// Writes the font's colour, face name and style. Throws Exception for a name longer than
// kMaxFaceNameBytes.
void WriteFont(TFieldWriter& out, const TFont& font);

// Reads a whole record: what the file holds in full is taken, the rest keeps the values the
// arguments came with. Returns false when the file ended before the record did.
bool ReadSettings(IInputFile& file, TClockSettings& settings, TFont& font);
// The record for these settings.
std::vector<std::uint8_t> WriteSettings(const TClockSettings& settings, const TFont& font);

// The text of UTF-8 bytes, each ill-formed part replaced by U+FFFD.
std::string DecodeUtf8(std::string_view bytes);

// A path without its last component and without a trailing separator, except that a root keeps
// its separator ("/", "C:\", "\"); "" for a bare name.
std::string ExtractFileDir(const std::string& path, TPathStyle style = kNativePathStyle);
// The settings file beside the program: its directory, exactly one separator ("/" or "\"), and
// the file name. Throws Exception when exeName is not an absolute path.
std::string SettingsPathBeside(const std::string& exeName, TPathStyle style = kNativePathStyle);

// An open file held in memory.
class TMemoryFile final : public IInputFile {
  public:
    explicit TMemoryFile(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}
    std::uint64_t Remaining() override { return FBytes.size() - FPosition; }
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override;

  private:
    std::span<const std::uint8_t> FBytes;
    std::size_t FPosition = 0;
};
