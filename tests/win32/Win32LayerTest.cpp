// The Win32 layer on the real system (under Wine here): the GDI face painter, the registry rule
// that names the settings file, the settings file opened without sharing, and the default
// settings file beside the built program.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "clock/Face.h"
#include "clock/SettingsFile.h"
#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "platform/win32/FaceRaster.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/KeyStore.h"
#include "platform/win32/Text.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr int kSize = Drum::kFaceSize;

// A painted face read back: rows bottom first, red, green, blue.
struct TPicture {
    TBytes Pixels = TBytes(static_cast<std::size_t>(kSize) * kSize * 3);
    // The colour at x, y with y counted from the top, as 0x00BBGGRR.
    TColor At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(kSize - 1 - y) * kSize + x) * 3;
        return TColor(Pixels[i]) | TColor(Pixels[i + 1]) << 8 | TColor(Pixels[i + 2]) << 16;
    }
    // The columns and rows (from the top) holding a pixel of this colour.
    RECT Extent(TColor color) const {
        RECT r{kSize, kSize, -1, -1};
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (At(x, y) == color) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
            }
        }
        return r;
    }
};

TEST(GdiFaceRaster, FillsRectanglesWithTheirEdgesAndCopiesRowsBottomFirstRedFirst) {
    TGdiFaceRaster raster;
    TPicture picture;
    raster.Begin(kSize);
    raster.FillRect(0, 0, kSize, kSize, 0x000000FF);                  // red
    raster.FillRect(10, 20, 30, 50, 0x0000FF00);                      // green
    raster.FillRect(kSize - 1, kSize - 1, kSize, kSize, 0x00FF0000);  // blue corner
    raster.CopyBottomUp(picture.Pixels.data());
    raster.End();
    // The bottom row comes first: its last pixel is the blue corner.
    const std::size_t last = (static_cast<std::size_t>(kSize) - 1) * 3;
    EXPECT_EQ(picture.Pixels[last], 0x00);
    EXPECT_EQ(picture.Pixels[last + 2], 0xFF);
    EXPECT_EQ(picture.Pixels[0], 0xFF);  // red first in memory
    EXPECT_EQ(picture.Pixels[1], 0x00);
    const RECT green = picture.Extent(0x0000FF00);
    EXPECT_EQ(green.left, 10);
    EXPECT_EQ(green.top, 20);
    EXPECT_EQ(green.right, 30);
    EXPECT_EQ(green.bottom, 50);
    EXPECT_EQ(picture.At(9, 20), 0x000000FFu);
    EXPECT_EQ(picture.At(10, 19), 0x000000FFu);
}

TEST(GdiFaceRaster, TextStandsInItsCellAlignedRightOrCentred) {
    const struct {
        const char* Text;
        int Cell;
        TTextAlign Align;
    } kCases[] = {
        {"PM", FaceLayout::kCaptionHeight, TTextAlign::Right},
        {"08", kSize * FaceLayout::kDigitsTenths / 10, TTextAlign::Center},
        {"59", 200, TTextAlign::Center},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text);
        TGdiFaceRaster raster;
        TPicture picture;
        TFont font;
        font.Name = "Tahoma";
        raster.Begin(kSize);
        raster.FillRect(0, 0, kSize, kSize, clBlack);
        EXPECT_EQ(raster.SetFont(font, c.Cell), c.Cell);
        const int x = c.Align == TTextAlign::Right ? 449 : kSize / 2;
        const int y = (kSize - c.Cell) / 2;
        raster.TextOut(x, y, c.Text, clWhite, c.Align);
        raster.CopyBottomUp(picture.Pixels.data());
        raster.End();
        const RECT ink = picture.Extent(clWhite);
        ASSERT_GE(ink.right, 0) << "no text painted";
        // The ink lies inside the cell, and fills a good part of its height.
        EXPECT_GE(ink.top, y);
        EXPECT_LE(ink.bottom, y + c.Cell);
        EXPECT_GT(ink.bottom - ink.top, c.Cell / 2);
        if (c.Align == TTextAlign::Right) {
            EXPECT_LE(ink.right, x);
            EXPECT_GE(ink.right, x - c.Cell / 4);
        } else {
            EXPECT_NEAR((ink.left + ink.right) / 2.0, x, c.Cell / 10.0);
        }
    }
}

TEST(GdiFaceRaster, AFontsHeightIsTheWholeCellAndItsStyleIsKept) {
    const HDC dc = CreateCompatibleDC(nullptr);
    for (const int cell : {40, 100, 409}) {
        for (const std::uint8_t style :
             {0, int(fsBold), int(fsItalic | fsUnderline | fsStrikeOut)}) {
            SCOPED_TRACE(std::to_string(cell) + " style " + std::to_string(style));
            TFont font;
            font.Name = "Tahoma";
            font.Style = style;
            const LOGFONTW request = TGdiFaceRaster::FontFor(font, cell);
            EXPECT_EQ(request.lfWeight, (style & fsBold) != 0 ? FW_BOLD : FW_NORMAL);
            EXPECT_EQ(request.lfItalic != 0, (style & fsItalic) != 0);
            EXPECT_EQ(request.lfUnderline != 0, (style & fsUnderline) != 0);
            EXPECT_EQ(request.lfStrikeOut != 0, (style & fsStrikeOut) != 0);
            EXPECT_EQ(std::wstring(request.lfFaceName), L"Tahoma");
            const HFONT f = CreateFontIndirectW(&request);
            const HGDIOBJ old = SelectObject(dc, f);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            // The font mapper picks the nearest size the face has: the cell within a pixel.
            EXPECT_NEAR(metrics.tmHeight, cell, 1);
            SelectObject(dc, old);
            DeleteObject(f);
        }
    }
    DeleteDC(dc);
}

// --- files ---------------------------------------------------------------------------------------

std::string TempFolder() {
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    wchar_t folder[MAX_PATH];
    GetTempFileNameW(path, L"tmb", 0, folder);
    DeleteFileW(folder);
    CreateDirectoryW(folder, nullptr);
    return Narrow(folder);
}

void WriteBytes(const std::string& path, const TBytes& bytes) {
    std::ofstream out(std::filesystem::path(Widen(path)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TBytes ReadBytes(const std::string& path) {
    std::ifstream in(std::filesystem::path(Widen(path)), std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), {});
}

TBytes Record(bool h24, const std::string& face) {
    TFont font;
    font.Name = face;
    font.Color = clWhite;
    return WriteSettings({h24, false, 0x0F0F0F, 0x1E1E1E}, font);
}

TEST(Win32FileSystem, TheSettingsFileIsNeverSharedNorCreated) {
    const std::string folder = TempFolder();
    const std::string path = folder + "\\Tumbra.ini";
    WriteBytes(path, {1, 2, 3, 4, 5, 6});
    TWin32FileSystem files;
    EXPECT_TRUE(files.FileExists(path));
    EXPECT_FALSE(files.FileExists(folder));
    EXPECT_FALSE(files.FileExists(folder + "\\gone.ini"));
    {
        const auto open = files.OpenRead(path);
        EXPECT_EQ(open->Remaining(), 6u);
        // A second open, for reading or for writing, fails at once and names the file.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (attempt == 0) {
                    files.OpenRead(path);
                } else {
                    files.WriteFileStart(path, {9});
                }
                ADD_FAILURE() << "a second open succeeded";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message().rfind("Cannot open file \"" + path + "\". ", 0), 0u)
                    << e.Message();
            }
        }
        std::uint8_t bytes[8] = {};
        EXPECT_EQ(open->Read(bytes, 8), 6u);
        EXPECT_EQ(bytes[5], 6);
        EXPECT_EQ(open->Remaining(), 0u);
    }
    // Once the first is closed the file can be written: over its start, the rest kept.
    files.WriteFileStart(path, {9, 8});
    EXPECT_EQ(ReadBytes(path), (TBytes{9, 8, 3, 4, 5, 6}));
    // A missing file is not made.
    EXPECT_THROW(files.WriteFileStart(folder + "\\gone.ini", {1}), Exception);
    EXPECT_FALSE(files.FileExists(folder + "\\gone.ini"));
    DeleteFileW(Widen(path).c_str());
    RemoveDirectoryW(Widen(folder).c_str());
}

// --- the registry value that names the settings file --------------------------------------------

const wchar_t* const kDesktop = L"Control Panel\\Desktop";

// Sets or removes the value "Tumbra.ini" for one test, and puts back what was there.
class TRegistryValue {
  public:
    TRegistryValue() {
        RegCreateKeyExW(HKEY_CURRENT_USER, kDesktop, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &FKey,
                        nullptr);
        DWORD size = sizeof(FOld);
        FHadOld = RegQueryValueExW(FKey, L"Tumbra.ini", nullptr, &FOldType,
                                   reinterpret_cast<BYTE*>(FOld), &size) == ERROR_SUCCESS;
        FOldSize = size;
        Remove();
    }
    ~TRegistryValue() {
        Remove();
        if (FHadOld) {
            RegSetValueExW(FKey, L"Tumbra.ini", 0, FOldType, reinterpret_cast<BYTE*>(FOld),
                           FOldSize);
        }
        RegCloseKey(FKey);
    }
    TRegistryValue(const TRegistryValue&) = delete;
    TRegistryValue& operator=(const TRegistryValue&) = delete;

    void Set(const std::string& text, DWORD type = REG_SZ) {
        const std::wstring wide = Widen(text);
        RegSetValueExW(FKey, L"Tumbra.ini", 0, type, reinterpret_cast<const BYTE*>(wide.c_str()),
                       DWORD((wide.size() + 1) * sizeof(wchar_t)));
    }
    void SetNumber(DWORD value) {
        RegSetValueExW(FKey, L"Tumbra.ini", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof(value));
    }
    void Remove() { RegDeleteValueW(FKey, L"Tumbra.ini"); }

  private:
    HKEY FKey = nullptr;
    bool FHadOld = false;
    DWORD FOldType = 0;
    DWORD FOldSize = 0;
    wchar_t FOld[1024] = {};
};

TEST(RegistryKeyStore, ReadsAStringValueAsStoredAndNothingForNoValueOrNoKey) {
    TRegistryValue value;
    TRegistryKeyStore keys;
    EXPECT_EQ(keys.ReadString(kSettingsGroup, kSettingsFileName), "");
    EXPECT_EQ(keys.ReadString("Software/Tumbra Test/No Such Key", kSettingsFileName), "");
    value.Set("C:\\users\\T\xC3\xBC\\Tumbra.ini");
    EXPECT_EQ(keys.ReadString(kSettingsGroup, kSettingsFileName),
              "C:\\users\\T\xC3\xBC\\Tumbra.ini");
    // An expandable string comes with the environment's variables put in; one that is not set
    // stays as written.
    SetEnvironmentVariableW(L"TUMBRA_TEST_DIR", L"C:\\T\u00FC r");
    SetEnvironmentVariableW(L"TUMBRA_TEST_UNSET", nullptr);
    value.Set("%TUMBRA_TEST_DIR%\\Tumbra.ini", REG_EXPAND_SZ);
    EXPECT_EQ(keys.ReadString(kSettingsGroup, kSettingsFileName), "C:\\T\xC3\xBC r\\Tumbra.ini");
    value.Set("%TUMBRA_TEST_UNSET%\\Tumbra.ini", REG_EXPAND_SZ);
    EXPECT_EQ(keys.ReadString(kSettingsGroup, kSettingsFileName),
              "%TUMBRA_TEST_UNSET%\\Tumbra.ini");
    // Long enough that the first guess at the expanded length is too short.
    const std::wstring longDir(300, L'd');
    SetEnvironmentVariableW(L"TUMBRA_TEST_DIR", longDir.c_str());
    value.Set("%TUMBRA_TEST_DIR%\\x", REG_EXPAND_SZ);
    EXPECT_EQ(keys.ReadString(kSettingsGroup, kSettingsFileName), std::string(300, 'd') + "\\x");
    SetEnvironmentVariableW(L"TUMBRA_TEST_DIR", nullptr);
    value.SetNumber(7);
    EXPECT_THROW(keys.ReadString(kSettingsGroup, kSettingsFileName), Exception);
}

// The engine over the real registry and files: a stored path that names a file is used, one
// that names none is passed over for the file beside the program.
TEST(RegistryKeyStore, TheStoredPathOrTheFileBesideTheProgram) {
    const std::string folder = TempFolder();
    const std::string beside = folder + "\\Tumbra.ini";
    const std::string stored = folder + "\\stored.ini";
    WriteBytes(beside, Record(false, "Tahoma"));
    WriteBytes(stored, Record(true, "Courier New"));
    const struct {
        const char* What;
        std::string Value;  // "" for no value
        DWORD Type;
        std::string Path;
        bool H24;
    } kCases[] = {
        {"no value", "", REG_SZ, beside, false},
        {"an existing file", stored, REG_SZ, stored, true},
        {"a missing file", folder + "\\gone.ini", REG_SZ, beside, false},
        {"an expandable path", "%TUMBRA_TEST_FOLDER%\\stored.ini", REG_EXPAND_SZ, stored, true},
        {"an unset variable", "%TUMBRA_TEST_UNSET%\\stored.ini", REG_EXPAND_SZ, beside, false},
    };
    SetEnvironmentVariableW(L"TUMBRA_TEST_FOLDER", Widen(folder).c_str());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.What);
        TRegistryValue value;
        if (!c.Value.empty()) {
            value.Set(c.Value, c.Type);
        }
        TFakePlatform fake;
        TRegistryKeyStore keys;
        TWin32FileSystem files;
        fake.Platform.Keys = &keys;
        fake.Platform.Files = &files;
        fake.Platform.Paths = TPathStyle::Windows;
        fake.App.Exe = folder + "\\Tumbra.scr";
        TFakePanel panel;
        TTumbra clock(&panel, fake.Platform);
        EXPECT_EQ(clock.FileName(), c.Path);
        EXPECT_EQ(clock.Get24Hour(), c.H24);
        EXPECT_EQ(clock.GetFont()->Name, c.H24 ? "Courier New" : "Tahoma");
    }
    SetEnvironmentVariableW(L"TUMBRA_TEST_FOLDER", nullptr);
    DeleteFileW(Widen(beside).c_str());
    DeleteFileW(Widen(stored).c_str());
    RemoveDirectoryW(Widen(folder).c_str());
}

// The file the build leaves beside the program is the codec's record for the defaults.
// The program's switches: only a REG_DWORD of 1 is on; no key, no value, other numbers, text
// and other types are off, and none of them is an error.
TEST(RegistryKeyStore, ASwitchIsOnForTheNumberOneOnly) {
    const std::wstring kKey = L"Software\\Tumbra";
    const std::wstring kValue = Widen(kScreenCareSwitch);
    TRegistryKeyStore keys;
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey.c_str());
    EXPECT_FALSE(keys.ReadSwitch(kSwitchGroup, kScreenCareSwitch)) << "no key";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_FALSE(keys.ReadSwitch(kSwitchGroup, kScreenCareSwitch)) << "no value";
    const auto dword = [](DWORD v) {
        TBytes b(sizeof v);
        std::memcpy(b.data(), &v, sizeof v);
        return b;
    };
    const auto text = [](const wchar_t* t) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(t);
        return TBytes(p, p + (std::wcslen(t) + 1) * sizeof(wchar_t));
    };
    const struct {
        const char* What;
        DWORD Type;
        TBytes Data;
        bool On;
    } kCases[] = {
        {"1", REG_DWORD, dword(1), true},
        {"0", REG_DWORD, dword(0), false},
        {"2", REG_DWORD, dword(2), false},
        {"all bits", REG_DWORD, dword(0xFFFFFFFF), false},
        {"the text 1", REG_SZ, text(L"1"), false},
        {"the expandable text 1", REG_EXPAND_SZ, text(L"1"), false},
        {"a 64-bit 1", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, false},
        {"binary bytes of 1", REG_BINARY, dword(1), false},
        {"a short DWORD", REG_DWORD, {1}, false},
    };
    for (const auto& c : kCases) {
        ASSERT_EQ(RegSetValueExW(key, kValue.c_str(), 0, c.Type, c.Data.data(),
                                 static_cast<DWORD>(c.Data.size())),
                  ERROR_SUCCESS)
            << c.What;
        EXPECT_EQ(keys.ReadSwitch(kSwitchGroup, kScreenCareSwitch), c.On) << c.What;
        EXPECT_FALSE(keys.ReadSwitch(kSwitchGroup, kMonitorsSwitch)) << c.What;
    }
    RegCloseKey(key);
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey.c_str());
}

// The dialog stores a switch as a REG_DWORD of 1 or 0, making the key when it is missing and
// replacing a value of another type; the other values of the key stay.
TEST(RegistryKeyStore, WritesASwitchAsANumber) {
    const std::wstring kKey = L"Software\\Tumbra";
    TRegistryKeyStore keys;
    const struct {
        const char* What;
        bool KeyThere;
        DWORD Type;  // of the value there before; 0 for none
        bool On;
    } kCases[] = {
        {"no key", false, 0, true},
        {"no value", true, 0, false},
        {"a DWORD", true, REG_DWORD, false},
        {"text", true, REG_SZ, true},
        {"binary bytes", true, REG_BINARY, true},
    };
    const DWORD two = 2;
    for (const auto& c : kCases) {
        RegDeleteKeyW(HKEY_CURRENT_USER, kKey.c_str());
        if (c.KeyThere) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, nullptr, 0,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegSetValueExW(key, L"Other", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two),
                           sizeof two);
            if (c.Type != 0) {
                RegSetValueExW(key, Widen(kMonitorsSwitch).c_str(), 0, c.Type,
                               reinterpret_cast<const BYTE*>(L"2"), 4);
            }
            RegCloseKey(key);
        }
        keys.WriteSwitch(kSwitchGroup, kMonitorsSwitch, c.On);
        DWORD type = 0, value = 7, size = sizeof value;
        EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kKey.c_str(), Widen(kMonitorsSwitch).c_str(),
                               RRF_RT_ANY, &type, &value, &size),
                  ERROR_SUCCESS)
            << c.What;
        EXPECT_EQ(type, DWORD{REG_DWORD}) << c.What;
        EXPECT_EQ(value, c.On ? 1u : 0u) << c.What;
        EXPECT_EQ(keys.LoadSwitch(kSwitchGroup, kMonitorsSwitch), c.On) << c.What;
        EXPECT_FALSE(keys.LoadSwitch(kSwitchGroup, kScreenCareSwitch)) << c.What;
        if (c.KeyThere) {
            value = 0;
            size = sizeof value;
            EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kKey.c_str(), L"Other", RRF_RT_REG_DWORD,
                                   nullptr, &value, &size),
                      ERROR_SUCCESS)
                << c.What;
            EXPECT_EQ(value, two) << c.What;
        }
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey.c_str());
}

TEST(DefaultSettings, TheBuiltFileHoldsTheDefaults) {
    TFont font;
    font.Color = clWhite;
    EXPECT_EQ(font.Name, "Tahoma");
    // The tests are built into the program's folder.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::string beside = SettingsPathBeside(Narrow(self), TPathStyle::Windows);
    EXPECT_EQ(ReadBytes(beside), WriteSettings(TClockSettings{}, font));
}

}  // namespace
