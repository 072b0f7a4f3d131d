#pragma once

#include "platform/win32/Win32.h"

#include <string>

// The settings dialog's home-made controls, windows of classes of its own: panels with a bevel,
// their own colour and a caption; About labels cut to the shape of their white, outlined
// letters; and the preview's window, which keeps its device context for OpenGL.

inline constexpr const wchar_t* kPanelClass = L"TumbraPanel";
inline constexpr const wchar_t* kLabelClass = L"TumbraLabel";
inline constexpr const wchar_t* kPreviewClass = L"TumbraPreview";
// The property of a button that shows the hand cursor.
inline constexpr const wchar_t* kHandProperty = L"TumbraHand";

// Registers the three classes; a second call changes nothing.
void RegisterControlClasses(HINSTANCE instance);

// What a panel paints: its bevel, its own colour or the dialog's, and an optional caption.
struct TPanelLook {
    UINT Edge = BDR_SUNKENOUTER;
    bool OwnColor = false;
    COLORREF Color = 0;
    std::wstring Caption;
    HFONT Font = nullptr;
    COLORREF TextColor = 0;
};

// An About label: white letters with a thin dark outline and nothing else, over the preview.
// The window is cut to the shape of its letters, so the preview shows between them.
struct TLabelText {
    std::wstring Text;
    HFONT Font = nullptr;
};

// A panel's look and a label's text: owned by the window, freed with it. The panel's messages
// from its controls (commands, drawing, colours) go on to its parent.
TPanelLook* LookOf(HWND panel);
TLabelText* TextOf(HWND label);

// The region of a text's letters drawn at (1, 1) and one pixel around them.
HRGN LetterRegion(HDC dc, const std::wstring& text);

// Shows the hand cursor when the window wParam names has kHandProperty; true when it did.
bool SetHandCursor(WPARAM wParam);

HFONT MakeFont(const wchar_t* face, int pixelHeight, bool bold);
std::wstring WindowText(HWND window);
// The DPI of the monitor a window is on, where the system can tell it per window.
UINT DpiOf(HWND window);
