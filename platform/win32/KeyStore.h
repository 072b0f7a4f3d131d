#pragma once

#include "clock/Platform.h"

// The registry under HKEY_CURRENT_USER: the group is a key path ("/" or "\" between its parts),
// the key a string value in it, or for the program's switches a REG_DWORD value. The program
// writes its switches only.
class TRegistryKeyStore final : public IKeyStore {
  public:
    // "" when the key or the value is missing; an expandable string comes with the environment's
    // variables put in (one that is not set stays as written). Throws Exception when the value is
    // there but is no string, or cannot be read.
    std::string ReadString(const std::string& group, const std::string& key) override;
    // True for a REG_DWORD value of 1 only; false for any other number or type, no value or no
    // key. Throws Exception when the key or the value is there but cannot be read.
    bool LoadSwitch(const std::string& group, const std::string& key) override;
    // Sets the REG_DWORD value to 1 or 0, making the key when it is missing.
    void WriteSwitch(const std::string& group, const std::string& key, bool on) override;
};
