#include "XScreenSaverList.h"

#include <algorithm>
#include <vector>

const char* const kTumbraCommand = "tumbra --root";

namespace {

// The file is read as XScreenSaver reads it: a line that ends with a backslash goes on with the
// next one, both dropped (unless the backslash is all there is of the line); a backslash at the
// end of the file ends the text; then the escapes \n, \t, \r and \X become their characters,
// lines starting with #, ! or ; are ignored, and the text before the first colon is the name of
// the setting. Each line of the list's value that holds more than spaces and tabs is one display
// mode: "-" when it is switched off, a visual name with a colon, a quoted label, then the
// command.

struct TLines {
    std::vector<std::string> Lines;
    bool FinalNewline = true;  // the last line ends with a line break (or there is none)
};

TLines SplitLines(const std::string& text) {
    TLines result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            result.Lines.push_back(text.substr(start));
            result.FinalNewline = false;
            break;
        }
        result.Lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string Strip(const std::string& s, const char* blanks = " \t\r\n") {
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return "";
    }
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (i + 1 == s.size()) {
            break;
        }
        const char c = s[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

// The text of the setting that starts at line i, continuations joined, with the line breaks that
// XScreenSaver keeps; last is set to its last line.
std::string ReadSetting(const TLines& file, std::size_t i, std::size_t& last) {
    const std::size_t count = file.Lines.size();
    const auto lineAt = [&](std::size_t j) {
        return file.Lines[j] + (j + 1 < count || file.FinalNewline ? "\n" : "");
    };
    last = i;
    std::string text = lineAt(i);
    for (;;) {
        const std::size_t length = text.size();
        if (length <= 2 || (text[length - 1] == '\n' && text[length - 2] != '\\')) {
            break;
        }
        if (text[length - 2] == '\\') {
            text.resize(length - 2);
        }
        if (last + 1 >= count) {
            break;
        }
        text += lineAt(++last);
    }
    return text;
}

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

struct TList {
    std::size_t First = 0, Last = 0;  // its lines
    std::string Value;                // as XScreenSaver keeps it
};

// The last "programs" setting of a file; false if there is none. In the defaults the names
// carry the class ("*programs", "XScreenSaver.programs").
bool FindList(const TLines& file, bool defaults, TList& list) {
    bool found = false;
    std::size_t last = 0;
    for (std::size_t i = 0; i < file.Lines.size(); i = last + 1) {
        const std::string text = Strip(Unescape(ReadSetting(file, i, last)));
        if (text.empty() || text[0] == '#' || text[0] == '!' || text[0] == ';') {
            continue;
        }
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string key = Lower(text.substr(0, colon));
        if (defaults) {
            if (key.compare(0, 1, "*") == 0) {
                key.erase(0, 1);
            } else if (key.compare(0, 12, "xscreensaver") == 0 && key.size() > 12 &&
                       (key[12] == '.' || key[12] == '*')) {
                key.erase(0, 13);
            }
        }
        if (key != "programs") {
            continue;
        }
        found = true;
        list.First = i;
        list.Last = last;
        list.Value = Strip(text.substr(colon + 1));
    }
    return found;
}

bool IsTumbra(std::string entry) {
    entry = Strip(entry);
    if (!entry.empty() && entry[0] == '-') {
        entry = Strip(entry.substr(1));
    }
    // A visual name: characters other than blanks and quotes, then a colon.
    const std::size_t colon = entry.find(':');
    if (colon != std::string::npos && colon > 0 && entry.find_first_of(" \t\"") > colon) {
        entry = Strip(entry.substr(colon + 1));
    }
    if (!entry.empty() && entry[0] == '"') {
        entry.erase(0, 1);
        const std::size_t quote = entry.find('"');
        entry = Strip(quote == std::string::npos ? entry : entry.substr(quote + 1));
    }
    std::string word = entry.substr(0, entry.find_first_of(" \t"));
    const std::size_t slash = word.rfind('/');
    if (slash != std::string::npos) {
        word.erase(0, slash + 1);
    }
    return word == "tumbra";
}

// The display modes of a list's value, without the blanks at their ends; tumbraAt is the place
// (from 1) of the first one that is Tumbra, or 0.
std::vector<std::string> Entries(const std::string& value, int& tumbraAt) {
    std::vector<std::string> entries;
    tumbraAt = 0;
    std::size_t start = 0;
    for (bool more = !value.empty(); more;) {
        const std::size_t end = value.find('\n', start);
        const std::string part = value.substr(start, end == std::string::npos ? end : end - start);
        more = end != std::string::npos;
        start = end + 1;
        if (part.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        entries.push_back(Strip(part, " \t\r\n\v\f"));
        if (tumbraAt == 0 && IsTumbra(part)) {
            tumbraAt = static_cast<int>(entries.size());
        }
    }
    return entries;
}

// The last line of a list, continued so that one more display mode can follow it. A backslash
// that already ends the file continues it; it stays, after a "\n" when one is needed.
std::string OpenEnd(std::string line, const std::string& value, bool dangling) {
    if (dangling) {
        line.pop_back();
    }
    const std::size_t end = line.find_last_not_of(" \t\r");
    const std::string raw = end == std::string::npos ? "" : line.substr(0, end + 1);
    if (value.empty() || EndsWith(raw, "\\n")) {
        return line + "\\";
    }
    return line + " \\n\\";
}

std::string Join(const TLines& file) {
    std::string text;
    for (std::size_t i = 0; i < file.Lines.size(); ++i) {
        text += file.Lines[i];
        if (i + 1 < file.Lines.size() || file.FinalNewline) {
            text += '\n';
        }
    }
    return text;
}

}  // namespace

TListEdit AddTumbraToList(const std::string& text, const std::string& defaultsText) {
    const std::string newEntry = std::string("  GL: \t\t\t\t") + kTumbraCommand + "\t\t\t\t    \\n";
    const TLines file = SplitLines(text);
    TLines edited;
    TList list;
    int tumbraAt = 0;
    std::vector<std::string> oldEntries;
    if (FindList(file, false, list)) {
        oldEntries = Entries(list.Value, tumbraAt);
        if (tumbraAt != 0) {
            return {TListEdit::Listed, tumbraAt, ""};
        }
        for (std::size_t i = 0; i < file.Lines.size(); ++i) {
            if (i != list.Last) {
                edited.Lines.push_back(file.Lines[i]);
                continue;
            }
            const bool dangling = i + 1 == file.Lines.size() && EndsWith(file.Lines[i], "\\");
            edited.Lines.push_back(OpenEnd(file.Lines[i], list.Value, dangling));
            edited.Lines.push_back(newEntry);
        }
        edited.FinalNewline = file.FinalNewline || list.Last + 1 == file.Lines.size();
    } else {
        // No list of its own: XScreenSaver uses the one of its defaults, which the file gets now.
        const TLines defaults = SplitLines(defaultsText);
        if (!FindList({defaults.Lines, true}, true, list)) {
            return {TListEdit::NoDefaults, 0, ""};
        }
        oldEntries = Entries(list.Value, tumbraAt);
        if (tumbraAt != 0) {
            return {TListEdit::Listed, tumbraAt, ""};
        }
        edited.Lines = file.Lines;
        if (!file.Lines.empty()) {
            edited.Lines.emplace_back();
        } else {
            edited.Lines.insert(
                edited.Lines.end(),
                {"# XScreenSaver Preferences File",
                 "# Made by tumbra-xscreensaver-add: the list of display modes of XScreenSaver's",
                 "# defaults, with Tumbra added. Every other setting is XScreenSaver's default.",
                 ""});
        }
        for (std::size_t i = list.First; i <= list.Last; ++i) {
            std::string line = defaults.Lines[i];
            if (i == list.First) {
                // The class before the name goes: "*programs:" becomes "programs:".
                if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
                    line = "programs:" + line.substr(colon + 1);
                }
            }
            if (i == list.Last) {
                line = OpenEnd(line, list.Value, false);
            }
            edited.Lines.push_back(line);
        }
        edited.Lines.push_back(newEntry);
        edited.FinalNewline = true;
    }

    // Read back as XScreenSaver will: the old list and Tumbra at its end, or nothing is offered.
    TList check;
    if (!FindList(edited, false, check)) {
        return {TListEdit::Unsure, 0, ""};
    }
    const std::vector<std::string> newEntries = Entries(check.Value, tumbraAt);
    if (newEntries.size() != oldEntries.size() + 1 ||
        tumbraAt != static_cast<int>(newEntries.size()) ||
        !std::equal(oldEntries.begin(), oldEntries.end(), newEntries.begin())) {
        return {TListEdit::Unsure, 0, ""};
    }
    return {TListEdit::Added, tumbraAt, Join(edited)};
}
