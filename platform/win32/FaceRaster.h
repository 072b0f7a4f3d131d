#pragma once

#include <map>
#include <string>
#include <tuple>

#include "Win32.h"
#include "clock/Platform.h"

// The drum face painted with GDI into a 24-bit DIB section: FillRect with a solid brush, the text
// with TextOutW, no background behind it and aligned by the text's top edge, in a font made by
// CreateFontIndirectW whose positive height is the whole cell.
class TGdiFaceRaster final : public IFaceRaster {
  public:
    TGdiFaceRaster();
    ~TGdiFaceRaster() override;
    TGdiFaceRaster(const TGdiFaceRaster&) = delete;
    TGdiFaceRaster& operator=(const TGdiFaceRaster&) = delete;

    void Begin(int size) override;
    void FillRect(int left, int top, int right, int bottom, TColor color) override;
    int SetFont(const TFont& font, int cellHeight) override;
    void TextOut(int x, int y, const std::string& text, TColor color, TTextAlign align) override;
    void CopyBottomUp(std::uint8_t* pixels) override;
    void End() override;

    // The font CreateFontIndirectW gets for a face, style and cell height.
    static LOGFONTW FontFor(const TFont& font, int cellHeight);

  private:
    HDC FDC = nullptr;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
    HGDIOBJ FOldFont = nullptr;
    std::uint8_t* FBits = nullptr;  // bottom row first, blue, green, red
    int FSize = 0;
    // Fonts made so far, by face, style and cell height: a face is painted twice a turn.
    std::map<std::tuple<std::string, int, int>, HFONT> FFonts;
};
