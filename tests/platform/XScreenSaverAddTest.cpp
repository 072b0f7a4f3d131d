// tumbra-xscreensaver-add's steps on real files: what it refuses and why, the owner and mode it
// keeps, and another program's save landing between any two of its steps.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "XScreenSaverAdd.h"
#include "tests/platform/TempFiles.h"

namespace fs = std::filesystem;

namespace {

const std::string kEntry = "  GL: \t\t\t\ttumbra --root\t\t\t\t    \\n";
const std::string kBase =
    "timeout:\t0:10:00\nprograms:\t\\\n  maze -root \\n\\\n  qix -root \\n\n"
    "lock:\tFalse\n";
// kBase with Tumbra added, as the tool writes it.
std::string WithTumbra(const std::string& base) {
    const std::string last = "  qix -root \\n\n";
    const std::size_t at = base.find(last) + last.size() - 1;
    return base.substr(0, at) + "\\\n" + kEntry + base.substr(at);
}

std::string ReadText(const std::string& path) {
    const TBytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Files in a folder other than the ones named: what the tool may have left behind.
std::vector<std::string> Leftovers(const std::string& folder,
                                   const std::vector<std::string>& named) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(named.begin(), named.end(), name) == named.end()) {
            left.push_back(name);
        }
    }
    return left;
}

struct THome {
    TTempDir Dir;
    std::string File() const { return Dir / ".xscreensaver"; }
    TAddOptions Options() const {
        TAddOptions options;
        options.Home = Dir.Path();
        options.Defaults = Dir / "app-defaults";
        return options;
    }
    THome() {
        WriteText(Dir / "app-defaults", "*programs:\t\\\n  maze -root \\n\\\n  qix -root \\n\n");
    }
};

}  // namespace

// Where no file can be read or made, the tool says why, exits 1 and writes nothing.
TEST(XScreenSaverAdd, RefusesWithTheRealReasonAndWritesNothing) {
    const struct {
        const char* Name;
        std::function<void(const THome&)> Prepare;
        std::string Err;
    } kCases[] = {
        {"a link loop", [](const THome& h) { fs::create_symlink(".xscreensaver", h.File()); },
         "~/.xscreensaver is a loop of symbolic links; nothing changed."},
        {"a loop of two links",
         [](const THome& h) {
             fs::create_symlink("b", h.File());
             fs::create_symlink(".xscreensaver", h.Dir / "b");
         },
         "~/.xscreensaver is a loop of symbolic links; nothing changed."},
        {"a link into a missing folder",
         [](const THome& h) { fs::create_symlink("gone/xscreensaver", h.File()); },
         "~/.xscreensaver is a symbolic link into a folder that does not exist (HOME/gone); "
         "nothing changed."},
        {"a link through a file",
         [](const THome& h) {
             WriteText(h.Dir / "plain", "x");
             fs::create_symlink("plain/xscreensaver", h.File());
         },
         "~/.xscreensaver is a symbolic link through something that is not a folder "
         "(HOME/plain/xscreensaver); nothing changed."},
        {"a folder", [](const THome& h) { fs::create_directory(h.File()); },
         "~/.xscreensaver is not a regular file; nothing changed."},
        {"a named pipe", [](const THome& h) { ::mkfifo(h.File().c_str(), 0600); },
         "~/.xscreensaver is not a regular file; nothing changed."},
        {"no defaults, no file", [](const THome& h) { fs::remove(h.Dir / "app-defaults"); },
         "XScreenSaver's defaults (HOME/app-defaults) are missing: is XScreenSaver installed? "
         "Nothing made."},
        {"no defaults, no list",
         [](const THome& h) {
             fs::remove(h.Dir / "app-defaults");
             WriteText(h.File(), "mode:\tone\n");
         },
         "~/.xscreensaver has no list of display modes, and XScreenSaver's defaults "
         "(HOME/app-defaults) are missing: is XScreenSaver installed? Nothing changed."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        THome home;
        c.Prepare(home);
        std::vector<std::string> before;
        for (const auto& entry : fs::directory_iterator(home.Dir.Path())) {
            before.push_back(entry.path().filename().string());
        }
        const TAddResult result = AddTumbraToXScreenSaver(home.Options());
        EXPECT_EQ(result.ExitCode, 1);
        std::string err = c.Err;
        for (std::size_t at; (at = err.find("HOME")) != std::string::npos;) {
            err.replace(at, 4, home.Dir.Path());
        }
        EXPECT_EQ(result.Err, "tumbra-xscreensaver-add: " + err + "\n");
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(Leftovers(home.Dir.Path(), before), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(home.Dir / "gone"));
    }
}

// The new file takes the old one's mode and owner, also when root edits another user's file
// (as "sudo -E" runs it), and a file behind a link is edited where it lies. A file made afresh
// is the owner's of the folder it lies in.
TEST(XScreenSaverAdd, KeepsTheOwnerAndMode) {
    const bool root = ::geteuid() == 0;
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t owner = root && nobody != nullptr ? nobody->pw_uid : ::geteuid();
    const gid_t group = root && nobody != nullptr ? nobody->pw_gid : ::getegid();
    for (const mode_t mode : {0600, 0640, 0604}) {
        for (const bool linked : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (linked ? ", behind a link" : ""));
            THome home;
            const std::string file = linked ? home.Dir / "dotfiles/xscreensaver" : home.File();
            WriteText(file, kBase);
            if (linked) {
                fs::create_symlink("dotfiles/xscreensaver", home.File());
            }
            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
            ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
            const TAddResult result = AddTumbraToXScreenSaver(home.Options());
            EXPECT_EQ(result.ExitCode, 0) << result.Err;
            EXPECT_EQ(ReadText(file), WithTumbra(kBase));
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode);
            EXPECT_EQ(st.st_uid, owner);
            EXPECT_EQ(st.st_gid, group);
            EXPECT_EQ(fs::is_symlink(home.File()), linked);
        }
    }
    // A file that root makes in a user's home is the user's.
    THome home;
    ASSERT_EQ(::chown(home.Dir.Path().c_str(), owner, group), 0);
    EXPECT_EQ(AddTumbraToXScreenSaver(home.Options()).ExitCode, 0);
    struct stat st {};
    ASSERT_EQ(::stat(home.File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    if (!root) {
        GTEST_SKIP() << "the owner is checked only as root, who can give a file away";
    }
}

namespace {

// How the other program saves: a new file renamed over the old one (as XScreenSaver saves),
// the same file rewritten in place, or a file made where there is none.
enum class TWriter { Rename, InPlace };

void Save(TWriter how, const std::string& target, const std::string& text) {
    if (how == TWriter::Rename) {
        WriteText(target + ".new", text);
        fs::rename(target + ".new", target);
    } else {
        std::FILE* file = std::fopen(target.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

}  // namespace

// Another program saves the file once, between any two of the tool's steps, by a rename or in
// place, on a file that was there or not: its save is never lost. Landing before the edited file
// is at the name, it is swapped back and gets Tumbra added on a new try; landing after, it is the
// newer save and stands.
TEST(XScreenSaverAdd, AnotherSaveBetweenAnyTwoStepsIsNeverLost) {
    const TAddStep kSteps[] = {TAddStep::Read, TAddStep::Written, TAddStep::Exchanged,
                               TAddStep::Checked, TAddStep::Done};
    const std::string saved = "timeout:\t0:41:00" + kBase.substr(kBase.find('\n'));
    for (const bool existed : {true, false}) {
        for (const TWriter how : {TWriter::Rename, TWriter::InPlace}) {
            for (const TAddStep after : kSteps) {
                if (!existed && (after == TAddStep::Exchanged || after == TAddStep::Checked)) {
                    continue;  // a new file is only put in place
                }
                SCOPED_TRACE("step " + std::to_string(static_cast<int>(after)) +
                             (how == TWriter::Rename ? ", rename" : ", in place") +
                             (existed ? "" : ", no file before"));
                THome home;
                if (existed) {
                    WriteText(home.File(), kBase);
                }
                TAddOptions options = home.Options();
                int saves = 0;
                options.AfterStep = [&](TAddStep step, const std::string& target) {
                    if (step == after && saves++ == 0) {
                        Save(how, target, saved);
                    }
                };
                const TAddResult result = AddTumbraToXScreenSaver(options);
                const bool late = after >= TAddStep::Exchanged;
                EXPECT_EQ(result.ExitCode, 0) << result.Err;
                EXPECT_EQ(saves, late ? 1 : 2) << "steps run again";
                EXPECT_EQ(ReadText(home.File()), late ? saved : WithTumbra(saved));
                EXPECT_EQ(Leftovers(home.Dir.Path(), {".xscreensaver", "app-defaults"}),
                          std::vector<std::string>{});
            }
        }
    }
}

// A save before the swap, and another program writing to the edited file in the moment it is at
// the name: the first save is swapped back and edited again, and what was written to the edited
// file is kept under a backup name the tool tells of.
TEST(XScreenSaverAdd, WhatIsWrittenToTheEditedFileBeforeItIsSwappedBackIsKept) {
    THome home;
    WriteText(home.File(), kBase);
    const std::string saved = "timeout:\t0:41:00" + kBase.substr(kBase.find('\n'));
    TAddOptions options = home.Options();
    int exchanges = 0;
    options.AfterStep = [&](TAddStep step, const std::string& target) {
        if (step == TAddStep::Read && exchanges == 0) {
            Save(TWriter::Rename, target, saved);
        }
        if (step == TAddStep::Exchanged && exchanges++ == 0) {
            std::FILE* file = std::fopen(target.c_str(), "a");
            ASSERT_NE(file, nullptr);
            std::fputs("! a note\n", file);
            std::fclose(file);
        }
    };
    const TAddResult result = AddTumbraToXScreenSaver(options);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(ReadText(home.File()), WithTumbra(saved));
    EXPECT_EQ(ReadText(home.Dir / ".xscreensaver.tumbra-backup"), WithTumbra(kBase) + "! a note\n");
    EXPECT_NE(result.Out.find("kept as ~/.xscreensaver.tumbra-backup"), std::string::npos)
        << result.Out;
}

// A signal before the edited file is at the name stops the tool with the file as it was and no
// file left beside it; after that, the tool finishes and says what it did.
TEST(XScreenSaverAdd, AStopLeavesTheFileAsItWasOrFinishes) {
    for (const TAddStep at : {TAddStep::Read, TAddStep::Written, TAddStep::Exchanged}) {
        SCOPED_TRACE(static_cast<int>(at));
        THome home;
        WriteText(home.File(), kBase);
        TAddOptions options = home.Options();
        bool stopped = false;
        options.AfterStep = [&](TAddStep step, const std::string&) { stopped |= step == at; };
        options.Stopped = [&] { return stopped; };
        const TAddResult result = AddTumbraToXScreenSaver(options);
        if (at == TAddStep::Exchanged) {
            EXPECT_EQ(result.ExitCode, 0) << result.Err;
            EXPECT_EQ(ReadText(home.File()), WithTumbra(kBase));
        } else {
            EXPECT_EQ(result.ExitCode, 1);
            EXPECT_EQ(result.Err,
                      "tumbra-xscreensaver-add: stopped by a signal; ~/.xscreensaver is as it "
                      "was.\n");
            EXPECT_EQ(ReadText(home.File()), kBase);
        }
        EXPECT_EQ(Leftovers(home.Dir.Path(), {".xscreensaver", "app-defaults"}),
                  std::vector<std::string>{});
    }
}

// Where names cannot be swapped in one step, the file as it was is kept under a backup name the
// tool tells of, after the check that it is the file that was read.
TEST(XScreenSaverAdd, WithoutTheSwapTheOldFileIsKeptAsABackup) {
    for (const bool savedMeanwhile : {false, true}) {
        SCOPED_TRACE(savedMeanwhile);
        THome home;
        WriteText(home.File(), kBase);
        const std::string saved = "timeout:\t0:41:00" + kBase.substr(kBase.find('\n'));
        TAddOptions options = home.Options();
        options.Exchange = false;
        int saves = 0;
        options.AfterStep = [&](TAddStep step, const std::string& target) {
            if (savedMeanwhile && step == TAddStep::Written && saves++ == 0) {
                Save(TWriter::Rename, target, saved);
            }
        };
        const TAddResult result = AddTumbraToXScreenSaver(options);
        const std::string was = savedMeanwhile ? saved : kBase;
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_EQ(ReadText(home.File()), WithTumbra(was));
        EXPECT_EQ(ReadText(home.Dir / ".xscreensaver.tumbra-backup"), was);
        EXPECT_NE(result.Out.find("kept as ~/.xscreensaver.tumbra-backup"), std::string::npos)
            << result.Out;
        EXPECT_EQ(Leftovers(home.Dir.Path(),
                            {".xscreensaver", "app-defaults", ".xscreensaver.tumbra-backup"}),
                  std::vector<std::string>{});
    }
}

// A program that saves at every try: the tool gives up after five, says so, and the file is as
// that program left it.
TEST(XScreenSaverAdd, GivesUpOnAFileSavedAtEveryTry) {
    for (const TAddStep after : {TAddStep::Read, TAddStep::Written}) {
        THome home;
        WriteText(home.File(), kBase);
        TAddOptions options = home.Options();
        int saves = 0;
        std::string last;
        options.AfterStep = [&](TAddStep step, const std::string& target) {
            if (step == after) {
                last = "timeout:\t0:4" + std::to_string(++saves) + ":00\nlock:\tFalse\n";
                Save(TWriter::Rename, target, last);
            }
        };
        const TAddResult result = AddTumbraToXScreenSaver(options);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(saves, 5);
        EXPECT_EQ(result.Err,
                  "tumbra-xscreensaver-add: ~/.xscreensaver was changed by another program each "
                  "of the 5 times it was read (is xscreensaver-settings saving it?); it is left "
                  "as that program wrote it, without Tumbra. Run this command again when nothing "
                  "else is saving the file.\n");
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(ReadText(home.File()), last);
        EXPECT_EQ(Leftovers(home.Dir.Path(), {".xscreensaver", "app-defaults"}),
                  std::vector<std::string>{});
    }
}
