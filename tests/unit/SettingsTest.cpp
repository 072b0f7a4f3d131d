#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "clock/SettingsFile.h"
#include "clock/Tumbra.h"
#include "fakes/Fakes.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// 24-hour on, seconds off, the default colours and a white "Tahoma" in bold.
const TBytes kExample = {0x01, 0x00, 0x0F, 0x0F, 0x0F, 0x00, 0x1E, 0x1E, 0x1E, 0x00,
                         0xFF, 0xFF, 0xFF, 0x00, 0x06, 0x00, 0x00, 0x00, 0x54, 0x61,
                         0x68, 0x6F, 0x6D, 0x61, 0x01, 0x00, 0x00, 0x00};

const std::string kBeside = "/opt/tumbra/Tumbra.ini";  // beside the fake program

TFont WhiteFont() {
    TFont font;
    font.Color = clWhite;
    return font;
}

TBytes WithInt32(TBytes bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

struct TLoaded {
    TClockSettings Settings;
    TFont Font = WhiteFont();
    bool Complete = false;
};

TLoaded Load(const TBytes& bytes) {
    TLoaded loaded;
    TMemoryFile file(bytes);
    loaded.Complete = ReadSettings(file, loaded.Settings, loaded.Font);
    return loaded;
}

std::string Hex(const TBytes& bytes) {
    std::string text;
    char buffer[4];
    for (const auto b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", b);
        text += buffer;
    }
    return text;
}

}  // namespace

TEST(SettingsFile, ExampleRecordLoadsAndSavesTheSameBytes) {
    TFakePlatform fake;
    fake.Files.Files[kBeside] = kExample;
    TFakePanel panel;
    TTumbra clock(&panel, fake.Platform);

    EXPECT_EQ(clock.FileName(), kBeside);
    EXPECT_TRUE(clock.Get24Hour());
    EXPECT_FALSE(clock.GetShowSeconds());
    EXPECT_EQ(clock.DrumCount(), 2);
    EXPECT_EQ(clock.GetBackColor(), 0x0F0F0Fu);
    EXPECT_EQ(clock.GetFrameColor(), 0x1E1E1Eu);
    EXPECT_EQ(clock.GetFont()->Name, "Tahoma");
    EXPECT_EQ(clock.GetFont()->Color, clWhite);
    EXPECT_EQ(clock.GetFont()->Style, fsBold);
    // The drums were painted with what the file holds.
    ASSERT_FALSE(fake.Raster.Paints.empty());
    EXPECT_EQ(fake.Raster.Paints.back().FontName, "Tahoma");
    EXPECT_EQ(fake.Raster.Paints.back().Back, 0x0F0F0Fu);
    EXPECT_EQ(fake.Raster.Paints.back().Frame, 0x1E1E1Eu);

    fake.Files.Files[kBeside].assign(kExample.size(), 0xAA);
    clock.SaveSettings();
    EXPECT_EQ(Hex(fake.Files.Files[kBeside]), Hex(kExample));
}

TEST(SettingsFile, FieldsReadAsStored) {
    TBytes zeroLength = {0x00, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                         0x0A, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
    // "Ünï 字" is 5 characters in 9 bytes.
    const std::string wide = "\xC3\x9Cn\xC3\xAF \xE5\xAD\x97";
    TBytes wideName(kExample.begin(), kExample.begin() + 18);
    wideName = WithInt32(wideName, 14, static_cast<std::uint32_t>(wide.size()));
    wideName.insert(wideName.end(), wide.begin(), wide.end());
    wideName.insert(wideName.end(), {0x03, 0x00, 0x00, 0x00});
    TBytes longer = kExample;
    longer.insert(longer.end(), {0xFF, 0xFE, 0x00, 0x7F});

    TFont tahomaBold = WhiteFont();
    tahomaBold.Name = "Tahoma";
    tahomaBold.Style = fsBold;
    const TClockSettings example{true, false, 0x0F0F0F, 0x1E1E1E};

    const struct {
        const char* What;
        TBytes Bytes;
        TClockSettings Settings;
        std::string Name;
        std::uint8_t Style;
        TColor FontColor;
    } kCases[] = {
        {"example", kExample, example, "Tahoma", fsBold, clWhite},
        {"flag bytes of 2",
         [] {
             auto b = kExample;
             b[0] = b[1] = 2;
             return b;
         }(),
         {true, true, 0x0F0F0F, 0x1E1E1E},
         "Tahoma",
         fsBold,
         clWhite},
        {"style with upper bytes set", WithInt32(kExample, 24, 0xFFFFFF0B), example, "Tahoma", 0x0B,
         clWhite},
        {"all style bits", WithInt32(kExample, 24, 0xFF), example, "Tahoma", 0xFF, clWhite},
        {"colours taken as they are",
         WithInt32(WithInt32(kExample, 2, 0xFF123456), 10, 0x01),
         {true, false, 0xFF123456, 0x1E1E1E},
         "Tahoma",
         fsBold,
         0x01},
        {"no face name keeps the face",
         zeroLength,
         {false, true, 0x04030201, 0x08070605},
         kDefaultFontName,
         fsItalic,
         0x0C0B0A09},
        {"name beyond ASCII", wideName, example, wide, fsBold | fsItalic, clWhite},
        {"bytes after the record", longer, example, "Tahoma", fsBold, clWhite},
    };
    for (const auto& c : kCases) {
        const TLoaded loaded = Load(c.Bytes);
        EXPECT_TRUE(loaded.Complete) << c.What;
        EXPECT_EQ(loaded.Settings, c.Settings) << c.What;
        EXPECT_EQ(loaded.Font.Name, c.Name) << c.What;
        EXPECT_EQ(loaded.Font.Style, c.Style) << c.What;
        EXPECT_EQ(loaded.Font.Color, c.FontColor) << c.What;
        // Only these three of the font come from the file.
        TFont rest = loaded.Font;
        rest.Name = kDefaultFontName;
        rest.Style = 0;
        rest.Color = clWhite;
        EXPECT_EQ(rest, WhiteFont()) << c.What;
    }
}

TEST(SettingsFile, WritesTheLayout) {
    TFont font;
    font.Name = "\xC3\x9Cn\xC3\xAF \xE5\xAD\x97";  // 9 bytes
    font.Style = fsItalic | fsStrikeOut;
    font.Color = 0x80112233;
    font.Size = 36;
    font.Height = -48;
    const TBytes bytes = WriteSettings({false, true, 0x01020304, 0xA0B0C0D0}, font);
    const TBytes expected = {0x00, 0x01, 0x04, 0x03, 0x02, 0x01, 0xD0, 0xC0, 0xB0, 0xA0, 0x33,
                             0x22, 0x11, 0x80, 0x09, 0x00, 0x00, 0x00, 0xC3, 0x9C, 0x6E, 0xC3,
                             0xAF, 0x20, 0xE5, 0xAD, 0x97, 0x0A, 0x00, 0x00, 0x00};
    EXPECT_EQ(Hex(bytes), Hex(expected));
    EXPECT_EQ(bytes.size(), kSettingsFixedBytes + font.Name.size());

    // Read back, everything but the size and height returns.
    const TLoaded loaded = Load(bytes);
    EXPECT_TRUE(loaded.Complete);
    EXPECT_EQ(loaded.Settings, (TClockSettings{false, true, 0x01020304, 0xA0B0C0D0}));
    TFont expectedFont = font;
    expectedFont.Size = TFont().Size;
    expectedFont.Height = TFont().Height;
    EXPECT_EQ(loaded.Font, expectedFont);
}

// Every prefix of the example: the fields held in full are taken, the rest keeps its value.
TEST(SettingsFile, ShortFilesLoadWhatIsComplete) {
    for (std::size_t length = 0; length <= kExample.size(); ++length) {
        const TLoaded loaded = Load(TBytes(kExample.begin(), kExample.begin() + length));
        SCOPED_TRACE(length);
        EXPECT_EQ(loaded.Complete, length == kExample.size());
        EXPECT_EQ(loaded.Settings.F24Hour, length >= 1);
        EXPECT_FALSE(loaded.Settings.ShowSeconds);
        EXPECT_EQ(loaded.Settings.BackColor, 0x0F0F0Fu);
        EXPECT_EQ(loaded.Settings.FrameColor, 0x1E1E1Eu);
        EXPECT_EQ(loaded.Font.Color, clWhite);
        EXPECT_EQ(loaded.Font.Name, length >= 24 ? "Tahoma" : kDefaultFontName);
        EXPECT_EQ(loaded.Font.Style, length >= 28 ? fsBold : 0);
    }
    // The same with values unlike the defaults, so that a field taken too early shows.
    TBytes odd = {0x01, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                  0x0B, 0x0C, 0x01, 0x00, 0x00, 0x00, 0x41, 0x02, 0x00, 0x00, 0x00};
    for (std::size_t length = 0; length <= odd.size(); ++length) {
        const TLoaded loaded = Load(TBytes(odd.begin(), odd.begin() + length));
        SCOPED_TRACE(length);
        EXPECT_EQ(loaded.Settings.ShowSeconds, length >= 2);
        EXPECT_EQ(loaded.Settings.BackColor, length >= 6 ? 0x04030201u : 0x0F0F0Fu);
        EXPECT_EQ(loaded.Settings.FrameColor, length >= 10 ? 0x08070605u : 0x1E1E1Eu);
        EXPECT_EQ(loaded.Font.Color, length >= 14 ? 0x0C0B0A09u : clWhite);
        EXPECT_EQ(loaded.Font.Name, length >= 19 ? "A" : kDefaultFontName);
        EXPECT_EQ(loaded.Font.Style, length >= 23 ? fsItalic : 0);
    }
}

TEST(SettingsFile, BadNameLengthsKeepTheFaceAndStyle) {
    const std::size_t kMax = kMaxFaceNameBytes;
    const struct {
        const char* What;
        std::uint32_t Length;
        std::size_t Extra;  // bytes after the length field
        bool NamesTheFace;
    } kCases[] = {
        {"minus one", 0xFFFFFFFF, 10, false},
        {"most negative", 0x80000000, 10, false},
        {"beyond the end", 7, 6, false},
        {"largest", 0x7FFFFFFF, 10, false},
        {"name fills the rest, no style", 6, 6, true},
        {"one byte short of the style", 6, 9, true},
        // A name longer than any face's is damaged even when the file holds all of it.
        {"longer than a face name, all held", static_cast<std::uint32_t>(kMax + 1), kMax + 5,
         false},
        {"sixteen megabytes, all held", 16u << 20, (16u << 20) + 4, false},
    };
    for (const auto& c : kCases) {
        TBytes bytes = WithInt32(TBytes(kExample.begin(), kExample.begin() + 18), 14, c.Length);
        bytes.resize(18 + c.Extra, 0x42);
        const TLoaded loaded = Load(bytes);
        EXPECT_FALSE(loaded.Complete) << c.What;
        EXPECT_TRUE(loaded.Settings.F24Hour) << c.What;
        EXPECT_EQ(loaded.Font.Color, clWhite) << c.What;
        EXPECT_EQ(loaded.Font.Style, 0) << c.What;
        // A length that fits names the face even when the style is cut off.
        EXPECT_EQ(loaded.Font.Name, c.NamesTheFace ? std::string(c.Length, 'B') : kDefaultFontName)
            << c.What;
    }
}

TEST(SettingsFile, TheLongestFaceNameIsStoredAndReadAndALongerOneIsRefused) {
    TFont font = WhiteFont();
    font.Name.assign(kMaxFaceNameBytes, 'x');
    font.Style = fsItalic;
    const TBytes bytes = WriteSettings({}, font);
    const TLoaded loaded = Load(bytes);
    EXPECT_TRUE(loaded.Complete);
    EXPECT_EQ(loaded.Font, font);

    // Ill-formed bytes grow into replacement characters: a name that then outgrows what a save
    // can store keeps the face, and the style is read.
    TBytes illFormed = WithInt32(TBytes(kExample.begin(), kExample.begin() + 18), 14, 400);
    illFormed.resize(18 + 400, 0xFF);
    illFormed.insert(illFormed.end(), {0x02, 0x00, 0x00, 0x00});
    const TLoaded grown = Load(illFormed);
    EXPECT_TRUE(grown.Complete);
    EXPECT_EQ(grown.Font.Name, kDefaultFontName);
    EXPECT_EQ(grown.Font.Style, fsItalic);

    font.Name += 'x';
    try {
        WriteSettings({}, font);
        ADD_FAILURE() << "a name that cannot be read back was written";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "The font name is too long to store (more than 1024 bytes)");
    }
}

TEST(SettingsFile, IllFormedUtf8BecomesReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const struct {
        std::string Bytes, Text;
    } kCases[] = {
        {"Tahoma", "Tahoma"},
        {"\xC3\xA9\xE5\xAD\x97\xF0\x9F\x95\x90", "\xC3\xA9\xE5\xAD\x97\xF0\x9F\x95\x90"},
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\x80\xBF", r + r},                  // lone continuation bytes
        {"\xC0\xAF", r + r},                  // overlong "/"
        {"\xE0\x80\xAF", r + r + r},          // overlong, three bytes
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
        {"\xE5\xAD", r},                      // cut off at the end
        {"\xE5\xAD"
         "A",
         r + "A"},  // cut off before ASCII
        {"\xF0\x9F\x95"
         "\xC3\xA9",
         r + "\xC3\xA9"},  // cut off before a whole character
        {"\xF5\xF8\xFE", r + r + r},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(DecodeUtf8(c.Bytes), c.Text) << Hex(TBytes(c.Bytes.begin(), c.Bytes.end()));
    }

    TBytes bytes = kExample;
    bytes[18] = 0xFF;  // "\xFF" "ahoma"
    EXPECT_EQ(Load(bytes).Font.Name, r + "ahoma");
}

TEST(SettingsPath, StoredFileOrBesideTheProgram) {
    const struct {
        const char* What;
        std::string Exe;
        std::string Stored;  // "" for no value
        bool StoredExists;
        std::string Path;
    } kCases[] = {
        {"no value", "/opt/tumbra/Tumbra.scr", "", false, "/opt/tumbra/Tumbra.ini"},
        {"program in the root", "/Tumbra.scr", "", false, "/Tumbra.ini"},
        {"doubled separators", "/opt//tumbra//Tumbra.scr", "", false, "/opt//tumbra/Tumbra.ini"},
        {"stored file exists", "/opt/tumbra/Tumbra.scr", "/home/u/My files/T\xC3\xBC.ini", true,
         "/home/u/My files/T\xC3\xBC.ini"},
        {"stored file missing", "/opt/tumbra/Tumbra.scr", "/home/u/gone.ini", false,
         "/opt/tumbra/Tumbra.ini"},
    };
    for (const auto& c : kCases) {
        TFakePlatform fake;
        fake.App.Exe = c.Exe;
        if (!c.Stored.empty()) {
            fake.Keys.Values["Control Panel/Desktop|Tumbra.ini"] = c.Stored;
        }
        if (c.StoredExists) {
            fake.Files.Files[c.Stored] = kExample;
        }
        // A file beside the program that must not be looked at when the stored one exists.
        fake.Files.Files[kBeside] = WriteSettings({}, WhiteFont());
        TFakePanel panel;
        TTumbra clock(&panel, fake.Platform);
        EXPECT_EQ(clock.FileName(), c.Path) << c.What;
        if (c.StoredExists) {
            EXPECT_EQ(fake.Files.Reads, std::vector<std::string>{c.Stored}) << c.What;
            EXPECT_TRUE(clock.Get24Hour()) << c.What;
            clock.SaveSettings();
            EXPECT_EQ(fake.Files.Writes, std::vector<std::string>{c.Stored}) << c.What;
        }
    }
}

// Windows names the program with backslashes, a drive letter or a network share; the file
// beside it takes exactly one backslash, and a drive's root keeps its own.
TEST(SettingsPath, BesideAWindowsProgram) {
    const struct {
        std::string Exe;
        std::string Path;  // "" when the program's place is not known
    } kCases[] = {
        {R"(C:\Program Files\Tumbra\Tumbra.scr)", R"(C:\Program Files\Tumbra\Tumbra.ini)"},
        {R"(C:\Tumbra.scr)", R"(C:\Tumbra.ini)"},
        {R"(c:\\dir\\Tumbra.scr)", R"(c:\\dir\Tumbra.ini)"},
        {R"(\\server\share\Tumbra.scr)", R"(\\server\share\Tumbra.ini)"},
        {R"(\\?\C:\long\Tumbra.scr)", R"(\\?\C:\long\Tumbra.ini)"},
        {"C:/Windows/Tumbra.scr", R"(C:/Windows\Tumbra.ini)"},
        {"C:Tumbra.scr", ""},
        {R"(dir\Tumbra.scr)", ""},
        {R"(\Tumbra.scr)", ""},
        {"", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Exe);
        if (c.Path.empty()) {
            EXPECT_THROW(SettingsPathBeside(c.Exe, TPathStyle::Windows), Exception);
        } else {
            EXPECT_EQ(SettingsPathBeside(c.Exe, TPathStyle::Windows), c.Path);
        }
    }
    // The engine takes the platform's style.
    TFakePlatform fake;
    fake.Platform.Paths = TPathStyle::Windows;
    fake.App.Exe = R"(C:\Tumbra\Tumbra.scr)";
    TFakePanel panel;
    TTumbra clock(&panel, fake.Platform);
    EXPECT_EQ(clock.FileName(), R"(C:\Tumbra\Tumbra.ini)");
}

// A program whose own path is not known has no folder to look in: never the current one.
TEST(SettingsPath, AnUnknownProgramPathIsAnErrorNotARelativeName) {
    for (const std::string exe : {"", "Tumbra.scr", "bin/Tumbra.scr"}) {
        TFakePlatform fake;
        fake.App.Exe = exe;
        fake.Files.Files["Tumbra.ini"] = kExample;
        fake.Files.Files["bin/Tumbra.ini"] = kExample;
        TFakePanel panel;
        try {
            TTumbra clock(&panel, fake.Platform);
            ADD_FAILURE() << "[" << exe << "] gave " << clock.FileName();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(),
                      "Cannot find the settings file: the program's own path is not known (\"" +
                          exe + "\")");
        }
        EXPECT_TRUE(fake.Files.Reads.empty()) << exe;
    }
}

TEST(Settings, NoFileMeansDefaultsAndASaveThatFails) {
    TFakePlatform fake;
    TFakePanel panel;
    TTumbra clock(&panel, fake.Platform);
    EXPECT_EQ(clock.FileName(), kBeside);
    EXPECT_TRUE(fake.Files.Reads.empty());
    EXPECT_FALSE(clock.Get24Hour());
    EXPECT_FALSE(clock.GetShowSeconds());
    EXPECT_EQ(clock.GetBackColor(), 0x0F0F0Fu);
    EXPECT_EQ(clock.GetFrameColor(), 0x1E1E1Eu);
    EXPECT_EQ(*clock.GetFont(), WhiteFont());

    try {
        clock.SaveSettings();
        ADD_FAILURE() << "a save without a file succeeded";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(kBeside), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("No such file"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(fake.Files.Files.empty());
}

TEST(Settings, OpenErrorsLeaveTheConstructorAndTheSave) {
    TFakePlatform fake;
    fake.Files.Files[kBeside] = kExample;
    fake.Files.Locked[kBeside] = "The file is in use by another process";
    TFakePanel panel;
    EXPECT_THROW(TTumbra(&panel, fake.Platform), Exception);

    fake.Files.Locked.clear();
    TTumbra clock(&panel, fake.Platform);
    fake.Files.Locked[kBeside] = "Permission denied";
    clock.SetShowSeconds(true);
    EXPECT_THROW(clock.SaveSettings(), Exception);
    EXPECT_EQ(fake.Files.Files[kBeside], kExample);
}

TEST(Settings, SavedSettingsReturnExceptTheFontSize) {
    TFakePlatform fake;
    fake.Files.Files[kBeside] = kExample;
    TFakePanel panel;
    {
        TTumbra clock(&panel, fake.Platform);
        clock.Set24Hour(false);
        clock.SetShowSeconds(true);
        clock.SetBackColor(0x00123456);
        clock.SetFrameColor(0x00ABCDEF);
        TFont font;
        font.Name = "Liberation Serif";
        font.Style = fsItalic | fsUnderline;
        font.Color = 0x0000FF00;
        font.Size = 36;
        font.Height = -48;
        clock.SetFont(&font);
        clock.SaveSettings();
    }
    // The new record, 22 bytes and the 16 of the name, is longer than the old file was.
    EXPECT_EQ(fake.Files.Files[kBeside].size(), 22 + 16u);

    TTumbra clock(&panel, fake.Platform);
    EXPECT_FALSE(clock.Get24Hour());
    EXPECT_TRUE(clock.GetShowSeconds());
    EXPECT_EQ(clock.DrumCount(), 3);
    EXPECT_EQ(clock.GetBackColor(), 0x00123456u);
    EXPECT_EQ(clock.GetFrameColor(), 0x00ABCDEFu);
    EXPECT_EQ(clock.GetFont()->Name, "Liberation Serif");
    EXPECT_EQ(clock.GetFont()->Style, fsItalic | fsUnderline);
    EXPECT_EQ(clock.GetFont()->Color, 0x0000FF00u);
    EXPECT_EQ(clock.GetFont()->Size, TFont().Size);
    EXPECT_EQ(clock.GetFont()->Height, TFont().Height);
}

TEST(Settings, SaveKeepsTheBytesAfterTheRecord) {
    TFakePlatform fake;
    TBytes longer = kExample;
    const TBytes tail = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05};
    longer.insert(longer.end(), tail.begin(), tail.end());
    fake.Files.Files[kBeside] = longer;
    TFakePanel panel;
    TTumbra clock(&panel, fake.Platform);
    clock.Set24Hour(false);
    clock.SaveSettings();
    TBytes expected = kExample;
    expected[0] = 0;
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(Hex(fake.Files.Files[kBeside]), Hex(expected));
}
