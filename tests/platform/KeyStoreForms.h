#pragma once

// The forms a key store can take, each around one path: the store's text is Before, the path,
// then After. Names tells whether Tumbra reads that path from it as the settings file. The
// program's key-store test and tumbra-setup-settings' test both go through this table, so that
// the tool is held to reading the store as the program does.

#include <string>
#include <vector>

struct TKeyStoreForm {
    const char* What;
    std::string Before, After;
    bool Names;

    std::string Text(const std::string& path) const { return Before + path + After; }
};

inline const std::vector<TKeyStoreForm>& KeyStoreForms() {
    static const std::vector<TKeyStoreForm> forms = {
        {"plain", "[Control Panel/Desktop]\nTumbra.ini=", "\n", true},
        {"no final line end", "[Control Panel/Desktop]\nTumbra.ini=", "", true},
        {"Windows line ends and a byte order mark",
         "\xEF\xBB\xBF[Control Panel/Desktop]\r\nTumbra.ini=", "\r\n", true},
        {"space inside and around the brackets",
         "  [ Control Panel/Desktop ]  \n\tTumbra.ini  =  ", "  \n", true},
        {"a comment after the group",
         "[Control Panel/Desktop] ; where Tumbra's settings are\n"
         "Tumbra.ini=",
         "\n", true},
        {"quoted", "[Control Panel/Desktop]\nTumbra.ini=\"", "\"\n", true},
        {"letter case of names", "[control panel/DESKTOP]\ntumbra.INI=", "\n", true},
        // Folding only A to Z: a Turkish locale folds "I" to a dotless i elsewhere.
        {"capital I in the names", "[CONTROL PANEL/DESKTOP]\nTUMBRA.INI=", "\n", true},
        {"comments, other groups and keys",
         "; Tumbra's key\n# another comment\n[Other]\nTumbra.ini=/wrong.ini\n"
         "[Control Panel/Desktop]\nWallpaper=/w.png\n;Tumbra.ini=/commented.ini\nTumbra.ini=",
         "\n[Later]\nTumbra.ini=/also-wrong.ini\n", true},
        {"the last of two", "[Control Panel/Desktop]\nTumbra.ini=/1.ini\nTumbra.ini=", "\n", true},
        {"a group given twice",
         "[Control Panel/Desktop]\nTumbra.ini=", "\n[X]\n[Control Panel/Desktop]\nA=b\n", true},
        {"key in another group only", "[Control Panel]\nTumbra.ini=", "\n", false},
        {"backslash group is another group", "[Control Panel\\Desktop]\nTumbra.ini=", "\n", false},
        {"key before any group", "Tumbra.ini=", "\n[Control Panel/Desktop]\n", false},
        {"group without its closing bracket", "[Control Panel/Desktop\nTumbra.ini=", "\n", false},
        {"the key commented out", "[Control Panel/Desktop]\n;Tumbra.ini=", "\n", false},
        {"another key", "[Control Panel/Desktop]\nTumbra=", "\n", false},
        {"a later value wins", "[Control Panel/Desktop]\nTumbra.ini=", "\nTumbra.ini=/other.ini\n",
         false},
    };
    return forms;
}
