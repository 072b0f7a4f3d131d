#pragma once

// tumbra-xscreensaver-add's steps on the file system: it finds the file that ~/.xscreensaver
// is (through its links), reads it, makes the edited file beside it with its owner and mode, and
// swaps the two names in one step, so that a file is at the name at every moment; what it swapped
// out is then checked to be the very file it read, and swapped back when it is not.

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

// As root for a home folder that is another user's (as "sudo -E" runs the tool): the process
// takes that user's ids and groups for good, so that it opens and writes nothing the user could
// not. Returns an error message, or nothing when the process may go on.
std::string ActAsOwnerOf(const std::string& home);

// The steps of one try, in order; a test may run another writer after any of them.
enum class TAddStep {
    Read,       // the file is read and the edit made
    Written,    // the edited file is written beside it
    Exchanged,  // the edited file is at the name, the one that was there beside it
    Checked,    // what was swapped out is what was read
    Done,       // the old file is gone
};

struct TAddOptions {
    std::string Home;
    std::string Defaults = kXScreenSaverDefaults;
    int Tries = 5;
    // Runs after each step; the program itself runs nothing there.
    std::function<void(TAddStep, const std::string& target)> AfterStep;
    // True once the user asked the tool to stop (a signal): it stops where the file is as it
    // was, and finishes what it began once the edited file is in place.
    std::function<bool()> Stopped;
    // Whether the file system swaps two names in one step (renameat2's RENAME_EXCHANGE); false
    // makes a test take the way for file systems that do not.
    bool Exchange = true;
};

// The whole tool: what it says on its standard output and error, and its exit code.
struct TAddResult {
    int ExitCode = 0;
    std::string Out, Err;
};
TAddResult AddTumbraToXScreenSaver(const TAddOptions& options);
