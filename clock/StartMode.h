#pragma once

#include <string>
#include <vector>

enum class TStartMode { Settings, FullScreen, Preview };

// Chooses the window from the command-line arguments (without the program name): "/s" full
// screen, "/p" preview, letter case ignored; anything else, or nothing, the settings dialog.
TStartMode SelectStartMode(const std::vector<std::string>& args);

// Folds only the letters A to Z; every other byte is left as it is.
std::string LowerCaseAscii(std::string text);
