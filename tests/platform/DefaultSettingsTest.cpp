#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>

#include "clock/SettingsFile.h"
#include "tests/platform/TempFiles.h"

namespace {

int MakeSettings(const std::string& path, const std::string& folder = ".",
                 const std::string& err = "/dev/null") {
    const std::string command = "cd '" + folder + "' && '" + TUMBRA_MAKE_SETTINGS + "' '" + path +
                                "' >/dev/null 2>'" + err + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::string& path) {
    const TBytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TBytes Defaults() {
    TFont font;
    font.Color = clWhite;
    return WriteSettings(TClockSettings{}, font);
}

}  // namespace

TEST(DefaultSettings, TheBuildPutsAFileBesideTheProgram) {
    const std::string path = std::string(TUMBRA_PROGRAM_DIR) + "/Tumbra.ini";
    const TBytes bytes = ReadBytes(path);
    // The user may have saved other settings into it since; it holds a whole record either way.
    TMemoryFile file(bytes);
    TClockSettings settings;
    TFont font;
    EXPECT_TRUE(ReadSettings(file, settings, font)) << path;
}

TEST(DefaultSettings, MadeOnlyWhereNoFileIs) {
    TTempDir dir;
    const std::string path = dir / "Tumbra.ini";
    ASSERT_EQ(MakeSettings(path), 0);
    const TBytes expected = {0x00, 0x00, 0x0F, 0x0F, 0x0F, 0x00, 0x1E, 0x1E, 0x1E, 0x00, 0xFF,
                             0xFF, 0xFF, 0x00, 0x0B, 0x00, 0x00, 0x00, 'D',  'e',  'j',  'a',
                             'V',  'u',  ' ',  'S',  'a',  'n',  's',  0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(Defaults(), expected);

    // Saved settings survive a rebuild.
    const TBytes saved = {0x01, 0x01, 0x02, 0x03};
    WriteBytes(path, saved);
    EXPECT_EQ(MakeSettings(path), 0);
    EXPECT_EQ(ReadBytes(path), saved);
}

// What cannot become a settings file is an error that says why, and nothing is made: the tool
// never reports success without a file there.
TEST(DefaultSettings, WhatCannotBecomeAFileIsAnErrorWithItsReason) {
    namespace fs = std::filesystem;
    TTempDir dir, io;
    const std::string err = io / "err";
    const struct {
        const char* Name;
        std::function<void(const std::string&)> Prepare;
        std::string Why;
    } kCases[] = {
        {"dangling", [](const std::string& p) { fs::create_symlink("gone.ini", p); },
         "it is a symbolic link to a file that does not exist"},
        {"into a missing folder",
         [](const std::string& p) { fs::create_symlink("no folder/Tumbra.ini", p); },
         "it is a symbolic link to a file that does not exist"},
        {"through a file",
         [&](const std::string& p) {
             WriteText(dir / "plain", "x");
             fs::create_symlink("plain/Tumbra.ini", p);
         },
         "it is a symbolic link through something that is not a folder"},
        {"loop", [](const std::string& p) { fs::create_symlink(fs::path(p).filename(), p); },
         "it is a loop of symbolic links"},
        {"folder", [](const std::string& p) { fs::create_directory(p); }, "it is a folder"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir / c.Name;
        c.Prepare(path);
        const auto before = fs::directory_iterator(dir.Path());
        const std::size_t entries = std::distance(fs::begin(before), fs::end(before));
        EXPECT_EQ(MakeSettings(path, ".", err), 1);
        EXPECT_EQ(ReadText(err), "Cannot create \"" + path + "\": " + c.Why + "\n");
        const auto after = fs::directory_iterator(dir.Path());
        EXPECT_EQ(std::distance(fs::begin(after), fs::end(after)), entries);
        EXPECT_FALSE(fs::exists(dir / "gone.ini"));
    }
    // A missing folder is named, and not made.
    const std::string missing = dir / "no folder/Tumbra.ini";
    EXPECT_EQ(MakeSettings(missing, ".", err), 1);
    EXPECT_EQ(ReadText(err), "Cannot create \"" + missing + "\": the folder \"" + dir.Path() +
                                 "/no folder\" does not exist\n");
    EXPECT_FALSE(fs::exists(dir / "no folder"));
}

TEST(DefaultSettings, OptionsAreNeverTakenForAPath) {
    TTempDir dir;
    EXPECT_EQ(MakeSettings("--help", dir.Path()), 0);
    EXPECT_EQ(MakeSettings("-x", dir.Path()), 2);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    // A file whose name starts with '-' is still made through a path that says so.
    EXPECT_EQ(MakeSettings("./-x", dir.Path()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "-x"));
}
