#include <gtest/gtest.h>

#include <cstdlib>

#include "clock/SettingsFile.h"
#include "tests/platform/TempFiles.h"

namespace {

int MakeSettings(const std::string& path, const std::string& folder = ".") {
    const std::string command =
        "cd '" + folder + "' && '" + TUMBRA_MAKE_SETTINGS + "' '" + path + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

    EXPECT_NE(MakeSettings(dir / "no folder/Tumbra.ini"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "no folder"));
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
