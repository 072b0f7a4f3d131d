#pragma once

#include "clock/Platform.h"

// The per-user key store: the INI-style text file "tumbra/registry.ini" under the XDG config
// directory ($XDG_CONFIG_HOME, else ~/.config). The program only reads it.
//
//   [Control Panel/Desktop]
//   Tumbra.ini=/home/me/My settings/Tumbra.ini
//
// Lines are "[group]" or "key=value"; blank lines and lines starting with ';' or '#' are
// skipped. Space around group names, keys and values is dropped, a value may be put in double
// quotes to keep space at its ends, and nothing else is escaped. Group and key names ignore the
// letter case of A to Z; when a key appears twice in a group, the last one counts.
class TXdgKeyStore final : public IKeyStore {
  public:
    std::string ReadString(const std::string& group, const std::string& key) override;

    // The store's path for the present environment; "" when neither XDG_CONFIG_HOME nor a home
    // directory is known.
    static std::string StorePath();
    // The value of key in group of a store's text; "" when the group or the key is missing.
    static std::string Lookup(const std::string& text, const std::string& group,
                              const std::string& key);
};
