// tumbra-setup-settings, the built program, run on real folders as a user runs it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "clock/SettingsFile.h"
#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "platform/posix/FileSystem.h"
#include "platform/posix/KeyStore.h"
#include "tests/platform/KeyStoreForms.h"
#include "tests/platform/TempFiles.h"

namespace {

struct TRun {
    int Status = -1;
    std::string Out, Err;
};

std::string ReadText(const std::string& path) {
    const TBytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The tool started with only the given environment, as a launcher or a terminal would start it;
// Wait gives what it said and its exit code.
struct TStarted {
    pid_t Pid = -1;
    std::unique_ptr<TTempDir> Io;
};
TStarted StartTool(const std::vector<std::string>& env, const std::vector<std::string>& args = {}) {
    TStarted started;
    started.Io = std::make_unique<TTempDir>();
    const std::string out = *started.Io / "out", err = *started.Io / "err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<std::string> all = {TUMBRA_SETUP_SETTINGS};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> environment = env;
        for (auto& v : environment) {
            envp.push_back(v.data());
        }
        envp.push_back(nullptr);
        ::execve(TUMBRA_SETUP_SETTINGS, argv.data(), envp.data());
        ::_exit(127);
    }
    started.Pid = pid;
    return started;
}

TRun Wait(const TStarted& started) {
    int status = 0;
    ::waitpid(started.Pid, &status, 0);
    TRun run;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = ReadText(*started.Io / "out");
    run.Err = ReadText(*started.Io / "err");
    return run;
}

TRun RunTool(const std::vector<std::string>& env, const std::vector<std::string>& args = {}) {
    return Wait(StartTool(env, args));
}

std::string Store(const std::string& config) {
    return config + "/tumbra/registry.ini";
}

std::string StoredPath(const std::string& config) {
    return TXdgKeyStore::Lookup(ReadText(Store(config)), "Control Panel/Desktop", "Tumbra.ini");
}

// What the tool must have written: the store's text with the key set, as Tumbra's key-store
// code sets it (its own test holds it to keeping every other line).
std::string Edited(const std::string& text, const std::string& path) {
    return TXdgKeyStore::Assign(text, "Control Panel/Desktop", "Tumbra.ini", path);
}

const char* const kTurkish = "LC_ALL=tr_TR.UTF-8";

}  // namespace

// The tool reads the store exactly as Tumbra does: every form of the shared table, under a
// Turkish locale, with the named file there and gone.
TEST(SetupSettings, ReadsTheKeyStoreAsTumbraDoes) {
    for (const TKeyStoreForm& form : KeyStoreForms()) {
        SCOPED_TRACE(form.What);
        TTempDir home;
        const std::string config = home / ".config";
        const std::string own = home / "My Files/caf\xE9 Tumbra.ini";
        const std::string made = config + "/tumbra/Tumbra.ini";
        const std::vector<std::string> env = {"HOME=" + home.Path(), kTurkish,
                                              "XDG_CONFIG_HOME=" + config};
        WriteBytes(own, WriteSettings({true, true, 1, 2}, TFont{}));
        const std::string text = form.Text(own);
        WriteText(Store(config), text);

        TRun run = RunTool(env);
        EXPECT_EQ(run.Status, 0) << run.Err;
        if (form.Names) {
            // Tumbra uses that file: nothing changes.
            EXPECT_EQ(run.Out,
                      "Tumbra already uses the settings file " + own + "; nothing changed.\n");
            EXPECT_EQ(ReadText(Store(config)), text);
            EXPECT_FALSE(std::filesystem::exists(made));
        } else {
            EXPECT_EQ(run.Out, "Made the settings file " + made + ".\nTumbra now reads and saves " +
                                   made + ".\n");
            EXPECT_EQ(StoredPath(config), made);
            EXPECT_EQ(ReadText(Store(config)), Edited(text, made));
        }

        // The named file gone: the store is pointed at a file of the user's own, and only the
        // key's lines change.
        std::filesystem::remove(own);
        std::filesystem::remove(made);
        WriteText(Store(config), text);
        run = RunTool(env);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, "Made the settings file " + made + ".\nTumbra now reads and saves " +
                               made + ".\n");
        EXPECT_EQ(StoredPath(config), made);
        EXPECT_EQ(ReadText(Store(config)), Edited(text, made));
        EXPECT_EQ(ReadBytes(made), WriteSettings({}, [] {
                      TFont f;
                      f.Color = clWhite;
                      return f;
                  }()));
    }
}

// A key store that is a link to a file kept elsewhere stays a link; the file it leads to is
// edited and keeps its mode.
TEST(SetupSettings, EditsTheFileALinkedStoreLeadsToAndKeepsItsMode) {
    TTempDir home;
    const std::string config = home / ".config";
    const std::string kept = home / "dotfiles/tumbra registry.ini";
    const std::string text = "; kept in my dotfiles\n[Control Panel/Desktop]\nA=b\n";
    WriteText(kept, text);
    ::chmod(kept.c_str(), 0604);
    std::filesystem::create_directories(config + "/tumbra");
    std::filesystem::create_symlink("../../dotfiles/tumbra registry.ini", Store(config));

    const TRun run = RunTool({"HOME=" + home.Path()});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(std::filesystem::is_symlink(Store(config)));
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    const std::string made = config + "/tumbra/Tumbra.ini";
    EXPECT_EQ(ReadText(kept),
              "; kept in my dotfiles\n[Control Panel/Desktop]\nA=b\nTumbra.ini=" + made + "\n");
    // Nothing else was left in either folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home / "dotfiles"),
                            std::filesystem::directory_iterator()),
              1);
}

// The hosts start the saver without XDG_CONFIG_HOME: the store it then reads names the same file
// as the one the user's own XDG_CONFIG_HOME leads to, unless it names another existing file.
TEST(SetupSettings, TheStoreOfTheDefaultConfigFolderNamesTheSameFile) {
    TTempDir home;
    const std::string config = home / "xdg config";
    const std::string made = config + "/tumbra/Tumbra.ini";
    const std::string defaultConfig = home / ".config";
    const std::vector<std::string> env = {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + config};

    TRun run = RunTool(env);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(StoredPath(config), made);
    EXPECT_EQ(StoredPath(defaultConfig), made);
    EXPECT_NE(run.Out.find("The screen savers, which start Tumbra without XDG_CONFIG_HOME, use it"),
              std::string::npos)
        << run.Out;
    struct stat st {};
    ASSERT_EQ(::stat((defaultConfig + "/tumbra").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Tumbra started as the hosts start it finds that file.
    {
        TEnvVar xdg("XDG_CONFIG_HOME", nullptr);
        TEnvVar homeVar("HOME", home.Path().c_str());
        TPosixFileSystem files;
        TXdgKeyStore keys;
        TFakePlatform fake;
        fake.Platform.Files = &files;
        fake.Platform.Keys = &keys;
        TFakePanel panel;
        TTumbra clock(&panel, fake.Platform);
        EXPECT_EQ(clock.FileName(), made);
    }

    // Run again: nothing to do.
    run = RunTool(env);
    EXPECT_EQ(run.Out, "Keeping your settings file " + made + ".\nTumbra already uses it.\n");

    // The default store naming another existing file is the user's choice.
    const std::string other = home / "other.ini";
    WriteText(other, "x");
    const std::string chosen = "[Control Panel/Desktop]\nTumbra.ini=" + other + "\n";
    WriteText(Store(defaultConfig), chosen);
    run = RunTool(env);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(ReadText(Store(defaultConfig)), chosen);
    EXPECT_NE(run.Out.find("Note: started without XDG_CONFIG_HOME"), std::string::npos) << run.Out;

    // Without XDG_CONFIG_HOME the two stores are one.
    run = RunTool({"HOME=" + home.Path()});
    EXPECT_EQ(run.Out, "Tumbra already uses the settings file " + other + "; nothing changed.\n");
}

// The launcher's first run: silent, and only for a user whose store names no file at all.
TEST(SetupSettings, TheFirstRunMakesAFileOnlyWhenNoneIsNamed) {
    TTempDir home;
    const std::string config = home / ".config";
    const std::string made = config + "/tumbra/Tumbra.ini";
    const std::vector<std::string> env = {"HOME=" + home.Path()};

    const std::string gone = "[Control Panel/Desktop]\nTumbra.ini=/media/usb/Tumbra.ini\n";
    WriteText(Store(config), gone);
    TRun run = RunTool(env, {"--first-run"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out + run.Err, "");
    EXPECT_EQ(ReadText(Store(config)), gone);
    EXPECT_FALSE(std::filesystem::exists(made));

    std::filesystem::remove(Store(config));
    run = RunTool(env, {"--first-run"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out + run.Err, "");
    EXPECT_EQ(StoredPath(config), made);
    EXPECT_TRUE(std::filesystem::is_regular_file(made));
}

TEST(SetupSettings, ReportsWhatItCannotDo) {
    TTempDir home;
    const std::string config = home / ".config";
    const struct {
        const char* What;
        std::function<void()> Prepare;
        std::vector<std::string> Env;
        std::string Err;
    } kCases[] = {
        {"a store that is a folder",
         [&] { std::filesystem::create_directories(Store(config)); },
         {"HOME=" + home.Path()},
         "tumbra-setup-settings: Cannot read the key store \"" + Store(config) +
             "\". It is not a regular file\n"},
        {"a settings path that is a folder",
         [&] { std::filesystem::create_directories(config + "/tumbra/Tumbra.ini"); },
         {"HOME=" + home.Path()},
         "tumbra-setup-settings: \"" + config +
             "/tumbra/Tumbra.ini\" is there but is not a regular file\n"},
        {"a settings path that is a link to no file",
         [&] {
             std::filesystem::create_directories(config + "/tumbra");
             std::filesystem::create_symlink("../gone/Tumbra.ini", config + "/tumbra/Tumbra.ini");
         },
         {"HOME=" + home.Path()},
         "tumbra-setup-settings: Cannot create \"" + config +
             "/tumbra/Tumbra.ini\": it is a symbolic link to a file that does not exist\n"},
        {"a settings path that is a link loop",
         [&] {
             std::filesystem::create_directories(config + "/tumbra");
             std::filesystem::create_symlink("Tumbra.ini", config + "/tumbra/Tumbra.ini");
         },
         {"HOME=" + home.Path()},
         "tumbra-setup-settings: Cannot create \"" + config +
             "/tumbra/Tumbra.ini\": it is a loop of symbolic links\n"},
        {"a line break in the path",
         [] {},
         {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path() + "/a\nb"},
         "tumbra-setup-settings: the configuration path holds a line break: " + home.Path() +
             "/a\nb\n"},
    };
    for (const auto& c : kCases) {
        std::filesystem::remove_all(config);
        c.Prepare();
        const TRun run = RunTool(c.Env);
        EXPECT_EQ(run.Status, 1) << c.What;
        EXPECT_EQ(run.Err, c.Err) << c.What;
        // It claims nothing and points the store at nothing.
        EXPECT_EQ(run.Out, "") << c.What;
        EXPECT_FALSE(std::filesystem::is_regular_file(Store(config))) << c.What;
        EXPECT_FALSE(std::filesystem::exists(home / "gone")) << c.What;
    }
}

// Runs at once take turns: each one's message holds. Ten runs, each with a config folder of its
// own and one home, all point the hosts' store (the home's) at their file if it names none: one
// of them does, and only that one says so; the others say which file it names.
TEST(SetupSettings, RunsAtOnceTakeTurnsAndSayWhatHappened) {
    TTempDir home;
    std::vector<TStarted> runs;
    for (int i = 0; i < 10; ++i) {
        runs.push_back(StartTool(
            {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path() + "/c" + std::to_string(i)}));
    }
    const std::string hosts = home / ".config";
    int pointed = 0;
    for (int i = 0; i < 10; ++i) {
        const TRun run = Wait(runs[static_cast<std::size_t>(i)]);
        const std::string file = home.Path() + "/c" + std::to_string(i) + "/tumbra/Tumbra.ini";
        EXPECT_EQ(run.Status, 0) << run.Err;
        if (run.Out.find("The screen savers, which start Tumbra without XDG_CONFIG_HOME, use it "
                         "too") != std::string::npos) {
            ++pointed;
            EXPECT_EQ(StoredPath(hosts), file);
        } else {
            EXPECT_NE(run.Out.find("Note: started without XDG_CONFIG_HOME, as the screen savers "
                                   "start it, Tumbra uses " +
                                   StoredPath(hosts)),
                      std::string::npos)
                << run.Out;
        }
    }
    EXPECT_EQ(pointed, 1);
}

// Another program that writes its own keys into the store, read, edit and rename under the lock
// beside it, as fast as it can, while the tool sets its key again and again: no key of the other
// program is lost.
TEST(SetupSettings, AnotherProgramsKeysAreNeverLost) {
    TTempDir home;
    const std::string config = home / ".config";
    const std::string store = Store(config);
    WriteText(store, "[Other]\nfirst=1\n");
    std::atomic<bool> done{false};
    int written = 0;
    std::thread other([&] {
        const int lock = ::open((store + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock, 0);
        while (!done) {
            ASSERT_EQ(::flock(lock, LOCK_EX), 0);
            std::string text = TXdgKeyStore::ReadStore(store);
            text = TXdgKeyStore::Assign(text, "Other", "k" + std::to_string(written), "v");
            // The tool has something to do on its next run.
            text = TXdgKeyStore::Assign(text, "Control Panel/Desktop", "Tumbra.ini", "/gone");
            WriteText(store + ".other", text);
            std::filesystem::rename(store + ".other", store);
            ::flock(lock, LOCK_UN);
            ++written;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(lock);
    });
    for (int i = 0; i < 40; ++i) {
        const TRun run = RunTool({"HOME=" + home.Path()});
        EXPECT_TRUE(run.Status == 0 ||
                    run.Err.find("was changed by another program each time") != std::string::npos)
            << run.Err;
    }
    done = true;
    other.join();
    const std::string text = TXdgKeyStore::ReadStore(store);
    EXPECT_EQ(TXdgKeyStore::Lookup(text, "Other", "first"), "1");
    for (int k = 0; k < written; ++k) {
        ASSERT_EQ(TXdgKeyStore::Lookup(text, "Other", "k" + std::to_string(k)), "v")
            << "key " << k << " of " << written << " lost";
    }
}

// A key store the user made read-only is kept as it is, with a message and exit code 1; without
// HOME nothing is made and nothing is claimed.
TEST(SetupSettings, KeepsAReadOnlyStoreAndNeedsHome) {
    TTempDir home;
    const std::string config = home / ".config";
    WriteText(Store(config), "[Other]\nkey=1\n");
    ASSERT_EQ(::chmod(Store(config).c_str(), 0444), 0);
    TRun run = RunTool({"HOME=" + home.Path()});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("tumbra-setup-settings: The key store \"" + Store(config) +
                           "\" is read-only; it is left as it is."),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(run.Out.find("Tumbra now reads"), std::string::npos) << run.Out;
    EXPECT_EQ(ReadText(Store(config)), "[Other]\nkey=1\n");
    EXPECT_FALSE(std::filesystem::exists(config + "/tumbra/Tumbra.ini"));

    for (const std::vector<std::string>& env :
         {std::vector<std::string>{}, {"HOME="}, {"XDG_CONFIG_HOME=" + config}}) {
        run = RunTool(env);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "tumbra-setup-settings: HOME is not set; nothing made.\n");
        EXPECT_FALSE(std::filesystem::exists(config + "/tumbra/Tumbra.ini"));
    }
}
