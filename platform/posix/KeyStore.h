#pragma once

#include <string>

#include "clock/Platform.h"

// The per-user key store: the INI-style text file "tumbra/registry.ini" under the XDG config
// directory ($XDG_CONFIG_HOME, else ~/.config). The program only reads it; tumbra-setup-settings
// reads it with the same code and sets the one key it needs.
//
//   [Control Panel/Desktop]
//   Tumbra.ini=/home/me/My settings/Tumbra.ini
//
// Lines are "[group]" or "key=value"; blank lines and lines starting with ';' or '#' are
// skipped. Space around group names, keys and values is dropped, a value may be put in double
// quotes to keep space at its ends, and nothing else is escaped. Group and key names ignore the
// letter case of A to Z; when a key appears twice in a group, the last one counts. A byte order
// mark at the start is passed over.
class TXdgKeyStore final : public IKeyStore {
  public:
    std::string ReadString(const std::string& group, const std::string& key) override;

    // The XDG config directory for the present environment: XDG_CONFIG_HOME when it is an
    // absolute path, else ".config" in the home directory; "" when neither is known.
    static std::string ConfigHome();
    // The config directory a program started without XDG_CONFIG_HOME uses; "" when no home
    // directory is known.
    static std::string DefaultConfigHome();
    // The store's path for the present environment; "" when neither XDG_CONFIG_HOME nor a home
    // directory is known.
    static std::string StorePath();
    // The text of the store at path; "" when it or its folder is missing. Throws Exception for
    // a store that cannot be read, is no regular file or is larger than 1 MiB.
    static std::string ReadStore(const std::string& path);
    // The value of key in group of a store's text; "" when the group or the key is missing.
    static std::string Lookup(const std::string& text, const std::string& group,
                              const std::string& key);
    // The store's text with key in group set to value, every other line kept as it was: the
    // first line of the key in the group takes the value and later ones go; without one, the
    // key follows the group's last entry, and without the group, both are added at the end.
    // Lookup of the result gives value. Throws Exception for a value with a line break, which
    // no line can hold.
    static std::string Assign(const std::string& text, const std::string& group,
                              const std::string& key, const std::string& value);
};
