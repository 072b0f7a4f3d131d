#pragma once

#include "platform/win32/Win32.h"

#include "clock/Types.h"

// A modal colour chooser, the system's own (ChooseColorW), that opens on Color and changes it
// only when the user accepts.
class TColorChooser {
  public:
    TColor Color = clBlack;

    // True when the user accepted a colour, which is then in Color.
    bool Execute(HWND owner);

  private:
    // The chooser's sixteen custom colours, kept from one opening to the next.
    COLORREF FCustomColors[16] = {};
};

// A modal font chooser, the system's own (ChooseFontW) with its effects (colour, underline,
// strike-out), that opens on Font and changes it only when the user accepts.
class TFontChooser {
  public:
    TFont Font;

    // True when the user accepted a font, which is then in Font.
    bool Execute(HWND owner);
};

// The font as the system describes one, its height in pixels as stored in the font.
LOGFONTW ToLogFont(const TFont& font);
// Face, style and height of a system font description into a font; colour and the rest stay.
void FromLogFont(const LOGFONTW& logFont, TFont& font);
