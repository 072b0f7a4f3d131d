#include "Choosers.h"

#include <commdlg.h>

#include <algorithm>
#include <cwchar>

#include "platform/win32/Text.h"

bool TColorChooser::Execute(HWND owner) {
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = owner;
    // TColor and COLORREF are the same 0x00BBGGRR.
    choose.rgbResult = Color & 0x00FFFFFF;
    choose.lpCustColors = FCustomColors;
    choose.Flags = CC_RGBINIT;
    if (ChooseColorW(&choose) == FALSE) {
        return false;
    }
    Color = choose.rgbResult;
    return true;
}

LOGFONTW ToLogFont(const TFont& font) {
    LOGFONTW logFont{};
    logFont.lfHeight = font.Height;
    logFont.lfWeight = (font.Style & fsBold) != 0 ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = (font.Style & fsItalic) != 0 ? TRUE : FALSE;
    logFont.lfUnderline = (font.Style & fsUnderline) != 0 ? TRUE : FALSE;
    logFont.lfStrikeOut = (font.Style & fsStrikeOut) != 0 ? TRUE : FALSE;
    logFont.lfCharSet = static_cast<BYTE>(font.Charset);
    logFont.lfPitchAndFamily = static_cast<BYTE>(font.Pitch);
    logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
    logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    logFont.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = Widen(font.Name);
    const std::size_t length = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::wmemcpy(logFont.lfFaceName, face.data(), length);
    logFont.lfFaceName[length] = L'\0';
    return logFont;
}

void FromLogFont(const LOGFONTW& logFont, TFont& font) {
    font.Name = Narrow(logFont.lfFaceName);
    // Bits 4 to 7 name no style and stay as they were.
    std::uint8_t style = font.Style & 0xF0;
    if (logFont.lfWeight >= FW_SEMIBOLD) {
        style |= fsBold;
    }
    if (logFont.lfItalic != 0) {
        style |= fsItalic;
    }
    if (logFont.lfUnderline != 0) {
        style |= fsUnderline;
    }
    if (logFont.lfStrikeOut != 0) {
        style |= fsStrikeOut;
    }
    font.Style = style;
    font.Height = logFont.lfHeight;
    font.Charset = logFont.lfCharSet;
}

bool TFontChooser::Execute(HWND owner) {
    LOGFONTW logFont = ToLogFont(Font);
    CHOOSEFONTW choose{};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = owner;
    choose.lpLogFont = &logFont;
    choose.Flags = CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_SCREENFONTS;
    choose.rgbColors = Font.Color & 0x00FFFFFF;
    if (ChooseFontW(&choose) == FALSE) {
        return false;
    }
    FromLogFont(logFont, Font);
    // The chooser reports the size in tenths of a point.
    Font.Size = choose.iPointSize / 10;
    Font.Color = choose.rgbColors;
    return true;
}
