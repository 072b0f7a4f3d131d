#pragma once

#include <string>

#include "Win32.h"

// Tumbra keeps its texts in UTF-8; Windows takes and gives UTF-16.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// The system's own text for an error code, without the line break it ends with.
std::string SystemErrorText(DWORD error);
