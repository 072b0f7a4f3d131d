#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "clock/SettingsFile.h"
#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "platform/posix/FileSystem.h"
#include "platform/posix/KeyStore.h"
#include "tests/platform/KeyStoreForms.h"
#include "tests/platform/TempFiles.h"

namespace {

const std::string kGroup = "Control Panel/Desktop";
const std::string kKey = "Tumbra.ini";

std::string Read(const TTempDir& config, const std::string& text) {
    WriteText(config / "tumbra/registry.ini", text);
    return TXdgKeyStore().ReadString(kGroup, kKey);
}

}  // namespace

// The store exactly as a user writes it by hand.
TEST(XdgKeyStore, ReadsTheTextAUserWrites) {
    TTempDir config;
    TEnvVar xdg("XDG_CONFIG_HOME", config.Path().c_str());
    const std::string spaced = "/home/j\xC3\xBCrgen/My Settings/Tumbra \xE6\x97\xA5.ini";
    const struct {
        const char* What;
        std::string Text, Value;
    } kCases[] = {
        {"plain", "[Control Panel/Desktop]\nTumbra.ini=" + spaced + "\n", spaced},
        {"no final line end", "[Control Panel/Desktop]\nTumbra.ini=/a/b.ini", "/a/b.ini"},
        {"Windows line ends and a byte order mark",
         "\xEF\xBB\xBF[Control Panel/Desktop]\r\nTumbra.ini=" + spaced + "\r\n", spaced},
        {"space around", "  [ Control Panel/Desktop ]  \n\tTumbra.ini  =  " + spaced + "  \n",
         spaced},
        {"quoted to keep end spaces", "[Control Panel/Desktop]\nTumbra.ini=\" /odd name .ini \"\n",
         " /odd name .ini "},
        {"letter case of names", "[control panel/DESKTOP]\ntumbra.INI=/a.ini\n", "/a.ini"},
        {"comments, other groups and keys",
         "; Tumbra's key\n# another comment\n[Other]\nTumbra.ini=/wrong.ini\n"
         "[Control Panel/Desktop]\nWallpaper=/w.png\n;Tumbra.ini=/commented.ini\n"
         "Tumbra.ini=/right.ini\n[Later]\nTumbra.ini=/also-wrong.ini\n",
         "/right.ini"},
        {"the last of two", "[Control Panel/Desktop]\nTumbra.ini=/1.ini\nTumbra.ini=/2.ini\n",
         "/2.ini"},
        {"a group given twice",
         "[Control Panel/Desktop]\nTumbra.ini=/1.ini\n[X]\n[Control Panel/Desktop]\nA=b\n",
         "/1.ini"},
        {"signs inside the value", "[Control Panel/Desktop]\nTumbra.ini=/a=b;c#d [e].ini\n",
         "/a=b;c#d [e].ini"},
        {"nothing escaped", "[Control Panel/Desktop]\nTumbra.ini=C:\\x\\y %HOME% ~/z\n",
         "C:\\x\\y %HOME% ~/z"},
        {"key in another group only", "[Control Panel]\nTumbra.ini=/a.ini\n", ""},
        {"backslash group is another group", "[Control Panel\\Desktop]\nTumbra.ini=/a.ini\n", ""},
        {"key before any group", "Tumbra.ini=/a.ini\n[Control Panel/Desktop]\n", ""},
        {"group without the key", "[Control Panel/Desktop]\nTumbra=/a.ini\n", ""},
        {"empty value", "[Control Panel/Desktop]\nTumbra.ini=\n", ""},
        {"empty store", "", ""},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Read(config, c.Text), c.Value) << c.What;
    }
}

// The program's switches: "1" alone is on; whatever else the store holds, or a store that
// cannot be read, is off and no error.
TEST(XdgKeyStore, ASwitchIsOnForOneOnly) {
    TTempDir config;
    TEnvVar xdg("XDG_CONFIG_HOME", config.Path().c_str());
    TXdgKeyStore keys;
    EXPECT_FALSE(keys.ReadSwitch(kSwitchGroup, kMonitorsSwitch)) << "no store";
    const struct {
        const char* Value;  // nullptr: no key
        bool On;
    } kCases[] = {
        {nullptr, false}, {"1", true},     {" 1 ", true},  {"\"1\"", true}, {"0", false},
        {"", false},      {"2", false},    {"-1", false},  {"01", false},   {"1.0", false},
        {"on", false},    {"true", false}, {"yes", false}, {"1 1", false},  {"\xEF\xBC\x91", false},
    };
    for (const auto& c : kCases) {
        const std::string entry = c.Value == nullptr ? "" : std::string("ScreenCare=") + c.Value;
        WriteText(config / "tumbra/registry.ini",
                  "[Control Panel/Desktop]\nScreenCare=1\nMonitors=1\n[Software/Tumbra]\n" + entry +
                      "\n[Other]\nMonitors=1\n");
        const std::string what = c.Value == nullptr ? "no key" : c.Value;
        EXPECT_EQ(keys.ReadSwitch(kSwitchGroup, kScreenCareSwitch), c.On) << what;
        // The other switch stays off: its key is only in other groups.
        EXPECT_FALSE(keys.ReadSwitch(kSwitchGroup, kMonitorsSwitch)) << what;
    }
    WriteText(config / "tumbra/registry.ini", "[software/tumbra]\nmonitors=1\n");
    EXPECT_TRUE(keys.ReadSwitch(kSwitchGroup, kMonitorsSwitch)) << "letter case of names";
    // A store that cannot be read: the switch is off and nothing is thrown.
    std::filesystem::remove(config / "tumbra/registry.ini");
    ::mkdir((config / "tumbra/registry.ini").c_str(), 0755);
    EXPECT_FALSE(keys.ReadSwitch(kSwitchGroup, kMonitorsSwitch)) << "a folder";
}

// The program writes its switches as 1 or 0 into its own group, keeping every other line of
// the store; a write that cannot be done throws and leaves the store as it was.
TEST(XdgKeyStore, WritesASwitchAndKeepsTheRest) {
    TTempDir config;
    TEnvVar xdg("XDG_CONFIG_HOME", config.Path().c_str());
    const std::string store = config / "tumbra/registry.ini";
    const std::string others =
        "; mine\n[Control Panel/Desktop]\nTumbra.ini=/a b.ini\n[Other]\nScreenCare=7\n";
    const struct {
        const char* What;
        const char* Before;  // nullptr: no store, nor its folder
        const char* Key;
        bool On;
        std::string After;
    } kCases[] = {
        {"no store", nullptr, kMonitorsSwitch, true, "[Software/Tumbra]\nMonitors=1\n"},
        {"an empty store", "", kScreenCareSwitch, false, "[Software/Tumbra]\nScreenCare=0\n"},
        {"other groups and keys", others.c_str(), kScreenCareSwitch, true,
         others + "[Software/Tumbra]\nScreenCare=1\n"},
        {"the key there in its own spelling",
         "[software/TUMBRA]\n monitors = 1 \nScreenCare=1\n[Other]\nMonitors=1\n", kMonitorsSwitch,
         false, "[software/TUMBRA]\nMonitors=0\nScreenCare=1\n[Other]\nMonitors=1\n"},
        {"the other switch there, Windows line ends", "[Software/Tumbra]\r\nMonitors=1\r\n",
         kScreenCareSwitch, true, "[Software/Tumbra]\r\nMonitors=1\r\nScreenCare=1\r\n"},
        {"text in the key", "[Software/Tumbra]\nScreenCare=on\n", kScreenCareSwitch, true,
         "[Software/Tumbra]\nScreenCare=1\n"},
    };
    TXdgKeyStore keys;
    for (const auto& c : kCases) {
        std::filesystem::remove_all(config / "tumbra");
        if (c.Before != nullptr) {
            WriteText(store, c.Before);
        }
        keys.WriteSwitch(kSwitchGroup, c.Key, c.On);
        const TBytes after = ReadBytes(store);
        EXPECT_EQ(std::string(after.begin(), after.end()), c.After) << c.What;
        EXPECT_EQ(keys.LoadSwitch(kSwitchGroup, c.Key), c.On) << c.What;
        // Nothing is left beside the store but its lock.
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(config / "tumbra")) {
            files += entry.path().filename() != "registry.ini.lock";
        }
        EXPECT_EQ(files, 1u) << c.What;
        if (c.Before == nullptr) {
            // New folders are private to the user, as the XDG rules ask.
            EXPECT_EQ(std::filesystem::status(config / "tumbra").permissions() &
                          std::filesystem::perms::all,
                      std::filesystem::perms::owner_all);
        }
    }
    // A store that is a link stays one: the file it leads to takes the switch.
    std::filesystem::remove_all(config / "tumbra");
    WriteText(config / "dotfiles/registry.ini", others);
    std::filesystem::create_directories(config / "tumbra");
    std::filesystem::create_symlink(config / "dotfiles/registry.ini", store);
    keys.WriteSwitch(kSwitchGroup, kMonitorsSwitch, true);
    EXPECT_TRUE(std::filesystem::is_symlink(store));
    const TBytes linked = ReadBytes(config / "dotfiles/registry.ini");
    EXPECT_EQ(std::string(linked.begin(), linked.end()),
              others + "[Software/Tumbra]\nMonitors=1\n");

    // Writes that cannot be done: the store keeps every byte, the switch keeps its state.
    const struct {
        const char* What;
        std::function<void()> Break, Mend;
    } kFailures[] = {
        {"a read-only store", [&] { ::chmod(store.c_str(), 0444); },
         [&] { ::chmod(store.c_str(), 0644); }},
        {"a store that cannot be read, whose other lines would be lost",
         [&] {
             std::filesystem::rename(store, config / "kept.ini");
             ::mkdir(store.c_str(), 0700);
         },
         [&] {
             ::rmdir(store.c_str());
             std::filesystem::rename(config / "kept.ini", store);
         }},
    };
    for (const auto& c : kFailures) {
        std::filesystem::remove_all(config / "tumbra");
        WriteText(store, others);
        c.Break();
        EXPECT_THROW(keys.WriteSwitch(kSwitchGroup, kMonitorsSwitch, true), Exception) << c.What;
        c.Mend();
        const TBytes kept = ReadBytes(store);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), others) << c.What;
        EXPECT_FALSE(keys.LoadSwitch(kSwitchGroup, kMonitorsSwitch)) << c.What;
    }
    // The home folder the config folder would stand in is never made.
    {
        TEnvVar noXdg("XDG_CONFIG_HOME", nullptr);
        TEnvVar home("HOME", (config / "gone").c_str());
        EXPECT_THROW(keys.WriteSwitch(kSwitchGroup, kMonitorsSwitch, true), Exception);
        EXPECT_FALSE(std::filesystem::exists(config / "gone"));
    }
    // No folder can be made where a file stands.
    std::filesystem::remove_all(config / "tumbra");
    WriteText(config / "tumbra", "a file");
    EXPECT_THROW(keys.WriteSwitch(kSwitchGroup, kMonitorsSwitch, true), Exception);
    // A store that cannot be read is an error for a caller that must know, off for the others.
    std::filesystem::remove(config / "tumbra");
    std::filesystem::create_directories(store);
    EXPECT_THROW(keys.LoadSwitch(kSwitchGroup, kMonitorsSwitch), Exception);
    EXPECT_FALSE(keys.ReadSwitch(kSwitchGroup, kMonitorsSwitch));
}

// A writer that holds the store's lock (tumbra-setup-settings, another dialog) is waited for,
// and what it wrote meanwhile is kept.
TEST(XdgKeyStore, ASwitchWaitsForTheStoresLock) {
    TTempDir config;
    TEnvVar xdg("XDG_CONFIG_HOME", config.Path().c_str());
    const std::string store = config / "tumbra/registry.ini";
    WriteText(store, "[Control Panel/Desktop]\nTumbra.ini=/old.ini\n");
    const int lock = ::open((store + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        TXdgKeyStore().WriteSwitch(kSwitchGroup, kScreenCareSwitch, true);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done) << "wrote while another held the lock";
    WriteText(store, "[Control Panel/Desktop]\nTumbra.ini=/new.ini\n");
    ::flock(lock, LOCK_UN);
    writer.join();
    ::close(lock);
    const TBytes after = ReadBytes(store);
    EXPECT_EQ(std::string(after.begin(), after.end()),
              "[Control Panel/Desktop]\nTumbra.ini=/new.ini\n[Software/Tumbra]\nScreenCare=1\n");
}

// Paths are bytes: spaces, UTF-8 and a Latin-1 folder name all come back as they were written.
const std::string kStorePaths[] = {
    "/home/j\xC3\xBCrgen/My Settings/Tumbra \xE6\x97\xA5.ini",
    "/opt/caf\xE9/Tumbra.ini",
    "/a=b;c#d [e].ini",
};

TEST(XdgKeyStore, ReadsEveryFormOfTheSharedTable) {
    for (const TKeyStoreForm& form : KeyStoreForms()) {
        for (const std::string& path : kStorePaths) {
            const std::string read = TXdgKeyStore::Lookup(form.Text(path), kGroup, kKey);
            EXPECT_EQ(read == path, form.Names) << form.What << " " << path << " read " << read;
        }
    }
}

TEST(XdgKeyStore, AssignSetsTheKeyAndKeepsEveryOtherLine) {
    const std::string v = "/home/u/.config/tumbra/Tumbra.ini";
    const struct {
        const char* What;
        std::string Text, Value, Result;
    } kCases[] = {
        {"empty store", "", v, "[Control Panel/Desktop]\nTumbra.ini=" + v + "\n"},
        {"other groups only, no final line end", "; mine\n[Other]\nA=b", v,
         "; mine\n[Other]\nA=b\n[Control Panel/Desktop]\nTumbra.ini=" + v + "\n"},
        {"the key in its own spelling and spacing",
         "[control panel/desktop]\nWallpaper=/w.png\n TUMBRA.INI = /gone.ini \n[Last]\nK=V\n", v,
         "[control panel/desktop]\nWallpaper=/w.png\nTumbra.ini=" + v + "\n[Last]\nK=V\n"},
        {"later lines of the key go",
         "[Control Panel/Desktop]\nTumbra.ini=/1.ini\nX=y\n[Control Panel/Desktop]\n"
         "Tumbra.ini=/2.ini\n",
         v, "[Control Panel/Desktop]\nTumbra.ini=" + v + "\nX=y\n[Control Panel/Desktop]\n"},
        {"the group without the key: after its last entry",
         "[Control Panel/Desktop]\nWallpaper=/w.png\n\n; the next group\n[Next]\nK=V\n", v,
         "[Control Panel/Desktop]\nWallpaper=/w.png\nTumbra.ini=" + v +
             "\n\n; the next group\n[Next]\nK=V\n"},
        {"the group alone, last, no final line end", "[Control Panel/Desktop] ; comment", v,
         "[Control Panel/Desktop] ; comment\nTumbra.ini=" + v + "\n"},
        {"commented key and other groups' keys stay",
         "[Other]\nTumbra.ini=/o.ini\n[Control Panel/Desktop]\n;Tumbra.ini=/c.ini\n", v,
         "[Other]\nTumbra.ini=/o.ini\n[Control Panel/Desktop]\nTumbra.ini=" + v +
             "\n;Tumbra.ini=/c.ini\n"},
        {"byte order mark and Windows line ends", "\xEF\xBB\xBF[Control Panel/Desktop]\r\nA=b\r\n",
         v, "\xEF\xBB\xBF[Control Panel/Desktop]\r\nA=b\r\nTumbra.ini=" + v + "\r\n"},
        {"space at the ends is quoted", "", " /x.ini ",
         "[Control Panel/Desktop]\nTumbra.ini=\" /x.ini \"\n"},
        {"quotes at the ends are quoted", "", "\"/x.ini\"",
         "[Control Panel/Desktop]\nTumbra.ini=\"\"/x.ini\"\"\n"},
    };
    for (const auto& c : kCases) {
        const std::string result = TXdgKeyStore::Assign(c.Text, kGroup, kKey, c.Value);
        EXPECT_EQ(result, c.Result) << c.What;
        EXPECT_EQ(TXdgKeyStore::Lookup(result, kGroup, kKey), c.Value) << c.What;
    }
    // Whatever form the store has, the value set is the value read.
    for (const TKeyStoreForm& form : KeyStoreForms()) {
        for (const std::string& path : kStorePaths) {
            const std::string result =
                TXdgKeyStore::Assign(form.Text("/old.ini"), kGroup, kKey, path);
            EXPECT_EQ(TXdgKeyStore::Lookup(result, kGroup, kKey), path) << form.What;
        }
    }
    EXPECT_THROW(TXdgKeyStore::Assign("", kGroup, kKey, "/a\nb"), Exception);
}

TEST(XdgKeyStore, LiesUnderTheConfigFolder) {
    TTempDir home;
    TEnvVar homeVar("HOME", home.Path().c_str());
    WriteText(home / ".config/tumbra/registry.ini",
              "[Control Panel/Desktop]\nTumbra.ini=/from/home.ini\n");
    {
        TEnvVar xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(TXdgKeyStore::StorePath(), home / ".config/tumbra/registry.ini");
        EXPECT_EQ(TXdgKeyStore().ReadString(kGroup, kKey), "/from/home.ini");
    }
    {
        // A relative folder is not valid and is passed over.
        TEnvVar xdg("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(TXdgKeyStore().ReadString(kGroup, kKey), "/from/home.ini");
    }
    {
        TTempDir config;
        TEnvVar xdg("XDG_CONFIG_HOME", config.Path().c_str());
        EXPECT_EQ(TXdgKeyStore::StorePath(), config / "tumbra/registry.ini");
        // No store, or no folder for it: the key is missing.
        EXPECT_EQ(TXdgKeyStore().ReadString(kGroup, kKey), "");
        ::mkdir((config / "tumbra").c_str(), 0755);
        EXPECT_EQ(TXdgKeyStore().ReadString(kGroup, kKey), "");
        // A store that cannot be read is an error, not a missing key.
        ::mkdir((config / "tumbra/registry.ini").c_str(), 0755);
        try {
            TXdgKeyStore().ReadString(kGroup, kKey);
            ADD_FAILURE() << "a folder read as a store";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Cannot read the key store \"" +
                                       (config / "tumbra/registry.ini") +
                                       "\". It is not a regular file");
        }
    }
}

// The path rule over the real key store and real files.
TEST(SettingsPath, FollowsTheStoreToAnExistingFile) {
    TTempDir root;
    TEnvVar xdg("XDG_CONFIG_HOME", (root / "config").c_str());
    const std::string beside = root / "bin/Tumbra.ini";
    const std::string stored = root / "my settings/T\xC3\xBC mbra \xE6\x97\xA5.ini";
    TBytes besideBytes = WriteSettings({}, TFont{});
    WriteBytes(beside, besideBytes);
    TFont font;
    font.Name = "Liberation Mono";
    TBytes storedBytes = WriteSettings({true, true, 1, 2}, font);
    WriteBytes(stored, storedBytes);
    ::mkdir((root / "a folder").c_str(), 0755);

    const struct {
        const char* What;
        std::string StoreText;  // "" for no store at all
        std::string Path;
    } kCases[] = {
        {"stored file exists", "[Control Panel/Desktop]\nTumbra.ini=" + stored + "\n", stored},
        {"stored file missing", "[Control Panel/Desktop]\nTumbra.ini=" + root / "gone.ini" + "\n",
         beside},
        {"stored path is a folder",
         "[Control Panel/Desktop]\nTumbra.ini=" + root / "a folder" + "\n", beside},
        {"no value", "[Control Panel/Desktop]\n", beside},
        {"no store", "", beside},
    };
    TPosixFileSystem files;
    TXdgKeyStore keys;
    for (const auto& c : kCases) {
        std::filesystem::remove_all(root / "config");
        if (!c.StoreText.empty()) {
            WriteText(root / "config/tumbra/registry.ini", c.StoreText);
        }
        TFakePlatform fake;
        fake.Platform.Files = &files;
        fake.Platform.Keys = &keys;
        fake.App.Exe = root / "bin/Tumbra.scr";
        TFakePanel panel;
        TTumbra clock(&panel, fake.Platform);
        EXPECT_EQ(clock.FileName(), c.Path) << c.What;
        EXPECT_EQ(clock.GetFont()->Name, c.Path == stored ? "Liberation Mono" : kDefaultFontName)
            << c.What;
        // The save goes where the load looked; the other file stays as it was.
        clock.SetBackColor(0x00ABCDEF);
        clock.SaveSettings();
        EXPECT_EQ(ReadBytes(c.Path)[2], 0xEF) << c.What;
        EXPECT_EQ(ReadBytes(c.Path == stored ? beside : stored),
                  c.Path == stored ? besideBytes : storedBytes)
            << c.What;
        WriteBytes(beside, besideBytes);
        WriteBytes(stored, storedBytes);
    }
}

// A clock started beside a stored file shows its format, seconds, colours and font.
TEST(Settings, ClockShowsTheStoredSettings) {
    TTempDir dir;
    TFont font;
    font.Name = "Liberation Serif";
    font.Style = fsBold | fsItalic;
    font.Color = 0x000000FF;
    WriteBytes(dir / "Tumbra.ini", WriteSettings({true, true, 0x00102030, 0x00405060}, font));

    TTempDir config;  // an empty store
    TEnvVar xdg("XDG_CONFIG_HOME", config.Path().c_str());
    TPosixFileSystem files;
    TXdgKeyStore keys;
    TFakePlatform fake;
    fake.Platform.Files = &files;
    fake.Platform.Keys = &keys;
    fake.App.Exe = dir / "Tumbra.scr";
    fake.Clock.Set(13, 5, 9);
    TFakePanel panel;
    TTumbra clock(&panel, fake.Platform);
    clock.Render();  // the first tick sets the surface up
    // A turn takes eleven ticks; then each drum shows its value.
    for (int i = 0; i < 12; ++i) {
        clock.Render();
    }

    ASSERT_EQ(clock.DrumCount(), 3);
    EXPECT_EQ(clock.Drum(0).Caption(), "");  // 24-hour form: no AM/PM
    EXPECT_EQ(clock.Drum(0).Value(), 13);
    EXPECT_EQ(clock.Drum(1).Value(), 5);
    EXPECT_EQ(clock.Drum(2).Value(), 9);
    const auto& face = fake.Raster.Paints.back();
    EXPECT_EQ(face.FontName, "Liberation Serif");
    EXPECT_EQ(face.TextColor, 0x000000FFu);
    EXPECT_EQ(face.Back, 0x00102030u);
    EXPECT_EQ(face.Frame, 0x00405060u);
    EXPECT_EQ(face.Digits, "09");
    EXPECT_EQ(clock.GetFont()->Style, fsBold | fsItalic);
}
