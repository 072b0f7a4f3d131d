#pragma once

#include "platform/win32/Win32.h"

// The small pictures of the settings dialog, drawn with GDI at any scale (1.0 at 96 dpi).

// The flag of a language, in the order of the About area's languages: 28 x 18 design pixels,
// or 28 x 17 for France, Germany and Italy, its top-left corner at (left, top).
void DrawFlag(HDC dc, int language, int left, int top, double scale);
// The flag's design height.
int FlagHeight(int language);

// Two overlapping capital letters T, grey behind and black in front, 16 x 15.
void DrawFontPicture(HDC dc, int left, int top, double scale);

// The pictures of "OK" (a green tick) and "Cancel" (a red cross), 16 x 16.
void DrawOkPicture(HDC dc, int left, int top, double scale);
void DrawCancelPicture(HDC dc, int left, int top, double scale);
