#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform.h"

enum class TStartMode { Settings, FullScreen, Preview };

// Chooses the window from the command-line arguments (without the program name): "/s" full
// screen, "/p" preview, letter case ignored; anything else, or nothing, the settings dialog.
TStartMode SelectStartMode(const std::vector<std::string>& args);

// Folds only the letters A to Z; every other byte is left as it is.
std::string LowerCaseAscii(std::string text);

// The program's switches that the command line sets for this run alone, key (kMonitorsSwitch,
// kScreenCareSwitch) to state: "--monitors=1" or "--monitors=0", "--screen-care=1" or
// "--screen-care=0", anywhere after the first argument (the launcher puts them last); the last
// of one switch counts. Every other argument is passed over, as before.
std::map<std::string, bool> SwitchArguments(const std::vector<std::string>& args);

// A key store in which the switches given to it answer for the stored ones; every other read,
// and every write, goes to the store under it.
class TSwitchOverrides final : public IKeyStore {
  public:
    TSwitchOverrides(IKeyStore& store, std::map<std::string, bool> switches)
        : FStore(store), FSwitches(std::move(switches)) {}

    std::string ReadString(const std::string& group, const std::string& key) override {
        return FStore.ReadString(group, key);
    }
    bool ReadSwitch(const std::string& group, const std::string& key) override;
    bool LoadSwitch(const std::string& group, const std::string& key) override;
    void WriteSwitch(const std::string& group, const std::string& key, bool on) override {
        FStore.WriteSwitch(group, key, on);
    }

  private:
    const bool* Given(const std::string& group, const std::string& key) const;

    IKeyStore& FStore;
    std::map<std::string, bool> FSwitches;
};
