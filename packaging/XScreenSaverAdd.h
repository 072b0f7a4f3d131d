#pragma once

// tumbra-xscreensaver-add's steps on the file system: it finds the file that ~/.xscreensaver
// is (through its links), reads it, makes the edited file beside it with its owner and mode, and
// puts it in place only over the very file it read.

#include <sys/types.h>

#include <functional>
#include <string>

extern const char* const kXScreenSaverDefaults;

// Where the file lies: ~/.xscreensaver itself, or the file its links lead to, which may not
// exist yet. Error says why none can be found (a loop of links, a link into a missing folder).
struct TTarget {
    std::string Path, Error;
};
TTarget FindTarget(const std::string& file, const std::string& shown);

// What tells one version of a file from another that replaced or rewrote it.
struct TIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    long long ModifiedNs = 0;
    bool operator==(const TIdentity& other) const {
        return Device == other.Device && Inode == other.Inode && Size == other.Size &&
               ModifiedNs == other.ModifiedNs;
    }
};

struct TReadFile {
    bool Exists = false;
    std::string Text, Error;
    TIdentity Identity;
    mode_t Mode = 0;
    uid_t Owner = 0;
    gid_t Group = 0;
};
TReadFile ReadTarget(const std::string& path, const std::string& shown);

// Renames from to to, unless something is at to already (EEXIST then). Returns 0 or the error.
int MoveNoReplace(const std::string& from, const std::string& to);

// The steps of one try, in order; a test may run another writer after any of them.
enum class TAddStep {
    Read,     // the file is read and the edit made
    Written,  // the edited file is written beside it
    Taken,    // the file is moved aside
    Checked,  // what was moved aside is what was read
    Put,      // the edited file is in place
};

struct TAddOptions {
    std::string Home;
    std::string Defaults = kXScreenSaverDefaults;
    int Tries = 5;
    // Runs after each step; the program itself runs nothing there.
    std::function<void(TAddStep, const std::string& target)> AfterStep;
};

// The whole tool: what it says on its standard output and error, and its exit code.
struct TAddResult {
    int ExitCode = 0;
    std::string Out, Err;
};
TAddResult AddTumbraToXScreenSaver(const TAddOptions& options);
