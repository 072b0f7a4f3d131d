#pragma once

// The "programs" list of an XScreenSaver settings file (~/.xscreensaver), read as XScreenSaver
// reads it, and the file's text with Tumbra added at the list's end. Text only: no file is
// touched here.

#include <string>

// The display mode that is added, as the list holds it.
extern const char* const kTumbraCommand;

struct TListEdit {
    enum TKind {
        Listed,      // Tumbra is in the list already, at Number
        Added,       // Text is the file with Tumbra added, at Number
        NoDefaults,  // the file has no list, and the defaults have none either
        Unsure,      // the edited text would not read back as the old list with Tumbra added
    };
    TKind Kind = Unsure;
    int Number = 0;  // counted from 1, as xscreensaver-command -select counts
    std::string Text;
};

// The user's file (its bytes; empty when there is none) with Tumbra added to its list. A file
// without a list of its own gets the list of XScreenSaver's defaults (the bytes of
// app-defaults/XScreenSaver), which XScreenSaver uses then. Every other line stays byte for
// byte, and the result is read back before it is offered: its list must be the old one with
// Tumbra added at its end, or the answer is Unsure.
TListEdit AddTumbraToList(const std::string& file, const std::string& defaults);
