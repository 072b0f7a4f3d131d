#pragma once

#include <array>
#include <string_view>

// The settings dialog's layout, for every toolkit: its client size and its controls' places in
// pixels of a 96 dpi screen, positions relative to the parent's client area. The Windows dialog
// places its controls from this table; the Qt dialog's form description (TumbraU3.ui) holds the
// same places, and a test holds the two together.

struct TPlace {
    int Left, Top, Width, Height;

    constexpr bool operator==(const TPlace&) const = default;
};

struct TNamedPlace {
    std::string_view Name;
    TPlace Place;
};

inline constexpr int kForm3ClientWidth = 353;
// The form as designed, 464 pixels high, and a row of 48 more for the program's switches.
inline constexpr int kForm3ClientHeight = 512;

inline constexpr std::array<TNamedPlace, 27> kForm3Places = {{
    // The language flags: one every 38 pixels.
    {"SpeedButton2", {8, 8, 38, 26}},
    {"SpeedButton3", {46, 8, 38, 26}},
    {"SpeedButton4", {84, 8, 38, 26}},
    {"SpeedButton5", {122, 8, 38, 26}},
    {"SpeedButton6", {160, 8, 38, 26}},
    {"SpeedButton7", {198, 8, 38, 26}},
    {"SpeedButton8", {236, 8, 38, 26}},
    {"Panel1", {8, 40, 337, 201}},
    {"Panel2", {8, 247, 337, 42}},
    {"CheckBox1", {17, 16, 112, 17}},
    {"CheckBox2", {169, 15, 128, 17}},
    {"Panel3", {8, 295, 337, 130}},
    {"Label1", {19, 16, 75, 16}},
    {"Label2", {20, 46, 109, 16}},
    {"Panel6", {135, 8, 194, 25}},
    {"SpeedButton9", {2, 2, 190, 21}},
    {"Panel7", {135, 39, 194, 25}},
    {"SpeedButton10", {2, 2, 191, 22}},
    {"Panel4", {17, 80, 112, 33}},
    {"SpeedButton1", {2, 2, 109, 30}},
    {"Panel5", {135, 80, 194, 33}},
    {"BitBtn1", {160, 431, 89, 26}},
    {"BitBtn2", {256, 431, 89, 26}},
    // The row of the program's switches, under everything the form had before, so that every
    // other control keeps its place.
    {"Panel8", {8, 463, 337, 42}},
    {"CheckBox3", {8, 13, 150, 17}},
    {"CheckBox4", {160, 13, 173, 17}},
    // The preview fills Panel1.
    {"GLPanel", {0, 0, 337, 201}},
}};

// The tops of the About lines on Panel1, LinkLabel1 ... 5; their left edges centre them.
inline constexpr std::array<int, 5> kForm3AboutTops = {24, 72, 95, 118, 181};

// The place of a control by its name; a name the table does not hold does not compile where
// the place is asked for at compile time.
constexpr TPlace Form3Place(std::string_view name) {
    for (const TNamedPlace& named : kForm3Places) {
        if (named.Name == name) {
            return named.Place;
        }
    }
    throw "no such control";
}
