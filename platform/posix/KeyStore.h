#pragma once

#include <string>

#include "clock/Platform.h"

// The per-user key store: the INI-style text file "tumbra/registry.ini" under the XDG config
// directory ($XDG_CONFIG_HOME, else ~/.config). The program reads it and writes its own switches
// into it; tumbra-setup-settings reads it with the same code and sets the one key it needs. A
// write keeps every other line, and replaces the store in one step, so that a write that fails
// leaves it as it was.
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
    // Sets the key to "1" or "0" in the store for the present environment, making the store and
    // its folders when they are missing.
    void WriteSwitch(const std::string& group, const std::string& key, bool on) override;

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

    // Makes a folder and the folders above it that are missing, each private to the user, as the
    // XDG rules ask of new config folders. Throws Exception when one cannot be made.
    static void MakeFolders(const std::string& path);
    // Throws Exception for a store the user made read-only (no write bit, or no right to write
    // it): it is kept as it is.
    static void RefuseReadOnly(const std::string& store);
    // Sets key in group of the store at path to value, on the store as it is now, while the
    // caller holds the store's lock (TKeyStoreLock): the store is read, edited with Assign, read
    // back as Tumbra reads it, and put in its place in one step. A store that is a symbolic link
    // stays one. Throws Exception when it cannot be written; the store then is as it was.
    static void Store(const std::string& store, const std::string& group, const std::string& key,
                      const std::string& value);
};

// The writers of a store take turns: each holds a lock on the file "registry.ini.lock" beside
// it while it reads the store, decides and writes it, so that no writer writes over what another
// has just written. A writer that holds it for 20 seconds is stuck: the wait then throws
// Exception.
class TKeyStoreLock {
  public:
    explicit TKeyStoreLock(const std::string& store);
    ~TKeyStoreLock();
    TKeyStoreLock(const TKeyStoreLock&) = delete;
    TKeyStoreLock& operator=(const TKeyStoreLock&) = delete;

  private:
    int FFd = -1;
};
