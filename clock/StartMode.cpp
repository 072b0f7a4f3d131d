#include "StartMode.h"

std::string LowerCaseAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

TStartMode SelectStartMode(const std::vector<std::string>& args) {
    if (args.empty()) {
        return TStartMode::Settings;
    }
    // Only the whole argument counts: "/s:1" or "/p123" open the settings dialog.
    const std::string first = LowerCaseAscii(args.front());
    if (first == "/s") {
        return TStartMode::FullScreen;
    }
    if (first == "/p") {
        return TStartMode::Preview;
    }
    return TStartMode::Settings;
}
