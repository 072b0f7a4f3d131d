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

std::map<std::string, bool> SwitchArguments(const std::vector<std::string>& args) {
    static const struct {
        const char* Option;
        const char* Key;
    } kOptions[] = {{"--monitors=", kMonitorsSwitch}, {"--screen-care=", kScreenCareSwitch}};
    std::map<std::string, bool> switches;
    for (std::size_t i = 1; i < args.size(); ++i) {
        for (const auto& option : kOptions) {
            const std::string& arg = args[i];
            if (arg == std::string(option.Option) + "1" ||
                arg == std::string(option.Option) + "0") {
                switches[option.Key] = arg.back() == '1';
            }
        }
    }
    return switches;
}

const bool* TSwitchOverrides::Given(const std::string& group, const std::string& key) const {
    if (LowerCaseAscii(group) != LowerCaseAscii(kSwitchGroup)) {
        return nullptr;
    }
    for (const auto& [name, on] : FSwitches) {
        if (LowerCaseAscii(name) == LowerCaseAscii(key)) {
            return &on;
        }
    }
    return nullptr;
}

bool TSwitchOverrides::ReadSwitch(const std::string& group, const std::string& key) {
    const bool* given = Given(group, key);
    return given != nullptr ? *given : FStore.ReadSwitch(group, key);
}

bool TSwitchOverrides::LoadSwitch(const std::string& group, const std::string& key) {
    const bool* given = Given(group, key);
    return given != nullptr ? *given : FStore.LoadSwitch(group, key);
}
