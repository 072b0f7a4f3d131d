#pragma once

#include <cstdint>
#include <string>

// A colour as 0x00BBGGRR: red in the low byte. The top byte is never drawn.
using TColor = std::uint32_t;

constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clBlack = 0x00000000;

// Font style set: one flag a bit.
enum TFontStyle : std::uint8_t {
    fsBold = 1 << 0,
    fsItalic = 1 << 1,
    fsUnderline = 1 << 2,
    fsStrikeOut = 1 << 3,
};

// The face that a fresh font starts with: Debian's default sans-serif face, and on Windows the
// sans-serif face every Windows has.
#ifdef _WIN32
inline constexpr const char* kDefaultFontName = "Tahoma";
#else
inline constexpr const char* kDefaultFontName = "DejaVu Sans";
#endif

// A font as a plain value. Only the places that draw text turn it into a toolkit font.
struct TFont {
    std::string Name = kDefaultFontName;  // face name, UTF-8
    std::uint8_t Style = 0;               // TFontStyle bits; bits 4 to 7 name no style
    TColor Color = clBlack;
    int Height = -12;  // negative: character height in pixels; positive: whole cell height
    int Size = 9;      // points
    int Charset = 1;   // the default character set
    int Pitch = 0;     // the default pitch

    // Copies every property of another font.
    void Assign(const TFont& other) { *this = other; }

    bool operator==(const TFont&) const = default;
};
