#include "FaceRaster.h"

#include <cstring>

#include "Text.h"

TGdiFaceRaster::TGdiFaceRaster() : FDC(CreateCompatibleDC(nullptr)) {
    // Text is drawn over what is there, and x and y name its reference point and top edge.
    SetBkMode(FDC, TRANSPARENT);
}

TGdiFaceRaster::~TGdiFaceRaster() {
    if (FOldFont != nullptr) {
        SelectObject(FDC, FOldFont);
    }
    if (FOldBitmap != nullptr) {
        SelectObject(FDC, FOldBitmap);
    }
    for (const auto& entry : FFonts) {
        DeleteObject(entry.second);
    }
    if (FBitmap != nullptr) {
        DeleteObject(FBitmap);
    }
    DeleteDC(FDC);
}

LOGFONTW TGdiFaceRaster::FontFor(const TFont& font, int cellHeight) {
    LOGFONTW f{};
    // A positive height asks for the whole cell, ascent plus descent.
    f.lfHeight = cellHeight;
    f.lfWeight = (font.Style & fsBold) != 0 ? FW_BOLD : FW_NORMAL;
    f.lfItalic = (font.Style & fsItalic) != 0;
    f.lfUnderline = (font.Style & fsUnderline) != 0;
    f.lfStrikeOut = (font.Style & fsStrikeOut) != 0;
    f.lfCharSet = static_cast<BYTE>(font.Charset);
    f.lfOutPrecision = OUT_DEFAULT_PRECIS;
    f.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    // The faces are textures seen at an angle: grey-scale smoothing, no sub-pixel colours.
    f.lfQuality = ANTIALIASED_QUALITY;
    f.lfPitchAndFamily = static_cast<BYTE>(font.Pitch);
    const std::wstring name = Widen(font.Name);
    const std::size_t n = std::min<std::size_t>(name.size(), LF_FACESIZE - 1);
    std::memcpy(f.lfFaceName, name.data(), n * sizeof(wchar_t));
    return f;
}

void TGdiFaceRaster::Begin(int size) {
    if (size == FSize && FBitmap != nullptr) {
        return;
    }
    if (FOldBitmap != nullptr) {
        SelectObject(FDC, FOldBitmap);
        FOldBitmap = nullptr;
    }
    if (FBitmap != nullptr) {
        DeleteObject(FBitmap);
        FBitmap = nullptr;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size;
    // A positive height: the rows lie bottom first, as the texture takes them.
    info.bmiHeader.biHeight = size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    FBitmap = CreateDIBSection(FDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    FBits = static_cast<std::uint8_t*>(bits);
    FOldBitmap = SelectObject(FDC, FBitmap);
    FSize = size;
}

void TGdiFaceRaster::FillRect(int left, int top, int right, int bottom, TColor color) {
    // TColor and COLORREF are both 0x00BBGGRR.
    const HBRUSH brush = CreateSolidBrush(color & 0x00FFFFFF);
    const RECT r{left, top, right, bottom};
    ::FillRect(FDC, &r, brush);
    DeleteObject(brush);
}

int TGdiFaceRaster::SetFont(const TFont& font, int cellHeight) {
    const auto key = std::make_tuple(font.Name, int(font.Style), cellHeight);
    auto it = FFonts.find(key);
    if (it == FFonts.end()) {
        const LOGFONTW f = FontFor(font, cellHeight);
        it = FFonts.emplace(key, CreateFontIndirectW(&f)).first;
    }
    const HGDIOBJ old = SelectObject(FDC, it->second);
    if (FOldFont == nullptr) {
        FOldFont = old;
    }
    // The font reports back the height it was given.
    return cellHeight;
}

void TGdiFaceRaster::TextOut(int x, int y, const std::string& text, TColor color,
                             TTextAlign align) {
    if (text.empty()) {
        return;
    }
    const std::wstring wide = Widen(text);
    SetTextColor(FDC, color & 0x00FFFFFF);
    SetTextAlign(FDC, TA_TOP | (align == TTextAlign::Right ? TA_RIGHT : TA_CENTER) | TA_NOUPDATECP);
    TextOutW(FDC, x, y, wide.data(), static_cast<int>(wide.size()));
}

void TGdiFaceRaster::CopyBottomUp(std::uint8_t* pixels) {
    // GDI may still hold drawing back; the bits are only complete after the flush.
    GdiFlush();
    const std::size_t stride = (static_cast<std::size_t>(FSize) * 3 + 3) & ~std::size_t{3};
    std::uint8_t* out = pixels;
    for (int row = 0; row < FSize; ++row) {
        const std::uint8_t* in = FBits + stride * static_cast<std::size_t>(row);
        for (int x = 0; x < FSize; ++x, in += 3) {
            *out++ = in[2];
            *out++ = in[1];
            *out++ = in[0];
        }
    }
}

void TGdiFaceRaster::End() {
    if (FOldFont != nullptr) {
        SelectObject(FDC, FOldFont);
        FOldFont = nullptr;
    }
}
