#include "XScreenSaverAdd.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "XScreenSaverList.h"

const char* const kXScreenSaverDefaults = "/etc/X11/app-defaults/XScreenSaver";

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads all of an open file; returns 0 or the error.
int ReadAll(int fd, std::string& text) {
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return errno;
        }
        if (n == 0) {
            return 0;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

int WriteAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

TIdentity IdentityOf(const struct stat& st) {
    TIdentity id;
    id.Device = st.st_dev;
    id.Inode = st.st_ino;
    id.Size = st.st_size;
    id.ModifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

// A fresh, unused name beside the file, reserved by an empty file of that name.
std::string ReserveName(const std::string& folder, int& fd) {
    std::string name = folder + "/.xscreensaver.XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    return fd < 0 ? "" : name;
}

}  // namespace

TTarget FindTarget(const std::string& file, const std::string& shown) {
    std::string path = file;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            const int error = errno;
            if (error == ENOENT && (hops == 0 || IsFolder(FolderOf(path)))) {
                // No file yet: it is made there.
                return {path, ""};
            }
            if (error == ENOENT) {
                return {"", shown + " is a symbolic link into a folder that does not exist (" +
                                FolderOf(path) + "); nothing changed."};
            }
            if (error == ENOTDIR) {
                return {"", shown + " is a symbolic link through something that is not a folder (" +
                                path + "); nothing changed."};
            }
            if (error == ELOOP) {
                return {"", shown + " is a loop of symbolic links; nothing changed."};
            }
            return {"",
                    "cannot read " + shown + ": " + std::strerror(error) + "; nothing changed."};
        }
        if (!S_ISLNK(st.st_mode)) {
            return {path, ""};
        }
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            return {"", "cannot follow the link " + shown + ": " +
                            std::strerror(n < 0 ? errno : ENAMETOOLONG) + "; nothing changed."};
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return {"", shown + " is a loop of symbolic links; nothing changed."};
}

TReadFile ReadTarget(const std::string& path, const std::string& shown) {
    TReadFile read;
    // Not blocked by a named pipe in the file's place: it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            return read;
        }
        read.Exists = true;
        if (error == EACCES) {
            read.Error = "cannot read " + shown + ": permission denied; nothing changed.";
        } else if (error == ELOOP) {
            read.Error = shown + " is a loop of symbolic links; nothing changed.";
        } else {
            read.Error =
                "cannot read " + shown + ": " + std::strerror(error) + "; nothing changed.";
        }
        return read;
    }
    read.Exists = true;
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(st.st_mode)) {
        read.Error = shown + " is not a regular file; nothing changed.";
    } else if (error == 0) {
        ::fcntl(fd, F_SETFL, 0);
        error = ReadAll(fd, read.Text);
        read.Identity = IdentityOf(st);
        read.Mode = st.st_mode & 07777;
        read.Owner = st.st_uid;
        read.Group = st.st_gid;
    }
    if (error != 0) {
        read.Error = "cannot read " + shown + ": " + std::strerror(error) + "; nothing changed.";
    }
    ::close(fd);
    return read;
}

int MoveNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: a new link fails where a name is taken, as the flag does.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

std::string ActAsOwnerOf(const std::string& home) {
    struct stat st {};
    if (::geteuid() != 0 || home.empty() || ::stat(home.c_str(), &st) != 0 || st.st_uid == 0) {
        // Not root, or root's own folder; a HOME that cannot be found is named by the run.
        return {};
    }
    const uid_t uid = st.st_uid;
    gid_t gid = st.st_gid;
    const passwd* user = ::getpwuid(uid);
    if (user != nullptr) {
        gid = user->pw_gid;
    }
    const bool grouped =
        user != nullptr ? ::initgroups(user->pw_name, gid) == 0 : ::setgroups(1, &gid) == 0;
    if (!grouped || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
        return "cannot take the rights of the owner of " + home + " (user " + std::to_string(uid) +
               "): " + std::strerror(errno) + "; nothing changed.";
    }
    return {};
}

namespace {

enum class TTry { Done, Again, Failed };

struct TRun {
    explicit TRun(const TAddOptions& options) : Options(options) {}

    const TAddOptions& Options;
    std::string Shown = "~/.xscreensaver";
    std::string Target, Temporary;
    TIdentity Written;
    TAddResult Result;
    int Number = 0;

    void Step(TAddStep step) const {
        if (Options.AfterStep) {
            Options.AfterStep(step, Target);
        }
    }
    bool StopAsked() const { return Options.Stopped && Options.Stopped(); }
    TTry Fail(const std::string& message) {
        Result.ExitCode = 1;
        Result.Err += "tumbra-xscreensaver-add: " + message + "\n";
        return TTry::Failed;
    }
    TTry Stop() { return Fail("stopped by a signal; " + Shown + " is as it was."); }
    // The temporary file of a try that did not land.
    void Clean() {
        if (!Temporary.empty()) {
            ::unlink(Temporary.c_str());
            Temporary.clear();
        }
    }
    // A path as the user knows it: under the home folder as "~/...".
    std::string ShownPath(const std::string& path) const {
        const std::string home = Options.Home + "/";
        return path.compare(0, home.size(), home) == 0 ? "~/" + path.substr(home.size()) : path;
    }
    // Gives the file at from the first free name of the backups beside the target, as a second
    // name (link) or instead of its own; returns the name, or nothing.
    std::string Backup(const std::string& from, bool link) const {
        for (int n = 1; n < 100; ++n) {
            const std::string name =
                Target + ".tumbra-backup" + (n == 1 ? "" : "-" + std::to_string(n));
            const int error = link ? (::link(from.c_str(), name.c_str()) == 0 ? 0 : errno)
                                   : MoveNoReplace(from, name);
            if (error == 0) {
                return name;
            }
            if (error != EEXIST) {
                break;
            }
        }
        return {};
    }

    // Writes the edited text beside the file, with the file's owner and mode (a new file is
    // readable by all, as XScreenSaver makes it).
    TTry WriteBeside(const TReadFile& read, const std::string& text) {
        const std::string folder = FolderOf(Target);
        int fd = -1;
        Temporary = ReserveName(folder, fd);
        if (fd < 0) {
            return Fail("cannot write in " + folder + "; nothing changed.");
        }
        int error = WriteAll(fd, text);
        if (error == 0 && read.Exists && ::fchown(fd, read.Owner, read.Group) != 0) {
            struct stat st {};
            // Only root may give a file away; anyone else may replace only a file of their own
            // group and owner without losing them.
            if (::fstat(fd, &st) != 0 || st.st_uid != read.Owner || st.st_gid != read.Group) {
                ::close(fd);
                return Fail("cannot give the new " + Shown + " the owner of the old one (" +
                            std::to_string(read.Owner) + ":" + std::to_string(read.Group) +
                            "); nothing changed.");
            }
        }
        struct stat home {};
        if (error == 0 && !read.Exists && ::geteuid() == 0 && ::stat(folder.c_str(), &home) == 0) {
            // A new file that root makes in a user's folder is the user's, who must be able to
            // save it from xscreensaver-settings.
            (void)!::fchown(fd, home.st_uid, home.st_gid);
        }
        if (error == 0 && ::fchmod(fd, read.Exists ? read.Mode : 0644) != 0) {
            error = errno;
        }
        if (error == 0 && ::fsync(fd) != 0) {
            error = errno;
        }
        struct stat written {};
        if (error == 0 && ::fstat(fd, &written) != 0) {
            error = errno;
        }
        if (::close(fd) != 0 && error == 0) {
            error = errno;
        }
        if (error != 0) {
            return Fail("cannot write in " + folder + ": " + std::strerror(error) +
                        "; nothing changed.");
        }
        Written = IdentityOf(written);
        return TTry::Done;
    }

    // Swaps the edited file and the file at the name in one step, so that one of them is there
    // at every moment, and checks that what it swapped out is the file that was read. When it is
    // not (another program saved meanwhile), that save is swapped back: nothing of it is lost.
    TTry Replace(const TReadFile& read) {
        if (StopAsked()) {
            return Stop();
        }
        if (!read.Exists) {
            const int error = MoveNoReplace(Temporary, Target);
            if (error == EEXIST) {
                // Made meanwhile: the edit is made again on what the other program saved.
                return TTry::Again;
            }
            if (error != 0) {
                return Fail("cannot make " + Shown + ": " + std::strerror(error) +
                            "; nothing made.");
            }
            Temporary.clear();
            Step(TAddStep::Done);
            return TTry::Done;
        }
        if (!Options.Exchange || ::renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, Target.c_str(),
                                             RENAME_EXCHANGE) != 0) {
            const int error = Options.Exchange ? errno : EINVAL;
            if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
                return ReplaceKeepingABackup(read);
            }
            // Gone meanwhile (renamed or removed by another program): read again.
            return error == ENOENT ? TTry::Again
                                   : Fail("cannot replace " + Shown + ": " + std::strerror(error) +
                                          "; nothing changed.");
        }
        Step(TAddStep::Exchanged);
        // The temporary name now holds what was at the name.
        const TReadFile out = ReadTarget(Temporary, Shown);
        if (out.Error.empty() && out.Identity == read.Identity && out.Text == read.Text) {
            Step(TAddStep::Checked);
            Clean();
            Step(TAddStep::Done);
            return TTry::Done;
        }
        if (::renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, Target.c_str(), RENAME_EXCHANGE) !=
            0) {
            const std::string kept = Backup(Temporary, false);
            Temporary.clear();
            return Fail(Shown + " was saved by another program while Tumbra was added, and " +
                        "cannot be put back (" + std::strerror(errno) + "): that save is kept as " +
                        (kept.empty() ? std::string("(lost)") : ShownPath(kept)) + ".");
        }
        // The edited file is back at the temporary name, unless a program wrote to it while it
        // was at the name: what it wrote is then kept.
        struct stat st {};
        if (::lstat(Temporary.c_str(), &st) == 0 && !(IdentityOf(st) == Written)) {
            const std::string kept = Backup(Temporary, false);
            if (!kept.empty()) {
                Temporary.clear();
                Result.Out += "Another program wrote to " + Shown +
                              " while Tumbra was being added; what it wrote then is kept as " +
                              ShownPath(kept) + ".\n";
            }
        }
        return StopAsked() ? Stop() : TTry::Again;
    }

    // Where names cannot be swapped in one step (a network file system): the file that is there
    // gets a second name, a backup kept for the user, is checked to be the file that was read,
    // and the edited file is renamed over the name, which so never stands empty.
    TTry ReplaceKeepingABackup(const TReadFile& read) {
        const std::string backup = Backup(Target, true);
        if (backup.empty()) {
            return Fail("cannot keep a backup of " + Shown + " beside it (" + std::strerror(errno) +
                        "); nothing changed.");
        }
        Step(TAddStep::Exchanged);
        const TReadFile kept = ReadTarget(backup, Shown);
        if (!kept.Error.empty() || !(kept.Identity == read.Identity) || kept.Text != read.Text) {
            ::unlink(backup.c_str());
            return StopAsked() ? Stop() : TTry::Again;
        }
        Step(TAddStep::Checked);
        if (::rename(Temporary.c_str(), Target.c_str()) != 0) {
            const int error = errno;
            ::unlink(backup.c_str());
            return Fail("cannot replace " + Shown + ": " + std::strerror(error) +
                        "; nothing changed.");
        }
        Temporary.clear();
        Step(TAddStep::Done);
        Result.Out += "Your " + Shown + " as it was is kept as " + ShownPath(backup) +
                      " (this file system cannot swap two files in one step).\n";
        return TTry::Done;
    }

    TTry Try() {
        const TReadFile read = ReadTarget(Target, Shown);
        if (!read.Error.empty()) {
            return Fail(read.Error);
        }
        std::string defaults;
        if (const int fd = ::open(Options.Defaults.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            (void)ReadAll(fd, defaults);
            ::close(fd);
        }
        const TListEdit edit = AddTumbraToList(read.Text, defaults);
        Step(TAddStep::Read);
        switch (edit.Kind) {
            case TListEdit::Listed:
                Result.Out = "Tumbra is already in your XScreenSaver list in " + Shown +
                             " (number " + std::to_string(edit.Number) + "); nothing changed.\n";
                return TTry::Done;
            case TListEdit::NoDefaults:
                return Fail(read.Exists ? Shown +
                                              " has no list of display modes, and XScreenSaver's "
                                              "defaults (" +
                                              Options.Defaults +
                                              ") are missing: is XScreenSaver installed? Nothing "
                                              "changed."
                                        : "XScreenSaver's defaults (" + Options.Defaults +
                                              ") are missing: is XScreenSaver installed? Nothing "
                                              "made.");
            case TListEdit::Unsure:
                return Fail("cannot tell how XScreenSaver would read the list in " + Shown +
                            " with Tumbra added to its end; nothing changed. Add \"GL: " +
                            kTumbraCommand + "\" to the list yourself.");
            case TListEdit::Added:
                break;
        }
        // Checked only now, so that a read-only file that already lists Tumbra is fine.
        if (read.Exists && ::access(Target.c_str(), W_OK) != 0) {
            return Fail("cannot change " + Shown + ": the file is read-only; nothing changed.");
        }
        if (StopAsked()) {
            return Stop();
        }
        if (const TTry written = WriteBeside(read, edit.Text); written != TTry::Done) {
            return written;
        }
        Step(TAddStep::Written);
        Number = edit.Number;
        const TTry put = Replace(read);
        if (put == TTry::Done) {
            Result.Out = (read.Exists ? "Added Tumbra to your XScreenSaver list in " + Shown +
                                            " (number " + std::to_string(Number) + ").\n"
                                      : "Made " + Shown +
                                            " from XScreenSaver's defaults, with Tumbra added to "
                                            "the list (number " +
                                            std::to_string(Number) + ").\n") +
                         "Choose \"Tumbra\" in xscreensaver-settings, or see it at once with: "
                         "xscreensaver-command -select " +
                         std::to_string(Number) + "\n" + Result.Out;
        }
        return put;
    }
};

}  // namespace

TAddResult AddTumbraToXScreenSaver(const TAddOptions& options) {
    TRun run(options);
    if (options.Home.empty()) {
        run.Fail("HOME is not set");
        return run.Result;
    }
    const TTarget target = FindTarget(options.Home + "/.xscreensaver", run.Shown);
    if (!target.Error.empty()) {
        run.Fail(target.Error);
        return run.Result;
    }
    run.Target = target.Path;
    // Another program (xscreensaver-settings, say) may save the file while this one edits it:
    // the edit is then made again on what it saved.
    for (int tries = 1;; ++tries) {
        const TTry result = run.Try();
        run.Clean();
        if (result != TTry::Again) {
            break;
        }
        if (run.StopAsked()) {
            run.Stop();
            break;
        }
        if (tries == options.Tries) {
            run.Fail(run.Shown + " was changed by another program each of the " +
                     std::to_string(options.Tries) +
                     " times it was read (is xscreensaver-settings saving it?); it is left as "
                     "that program wrote it, without Tumbra. Run this command again when nothing "
                     "else is saving the file.");
            break;
        }
    }
    return run.Result;
}
