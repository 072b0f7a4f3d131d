#include "Platform.h"

bool IKeyStore::ReadSwitch(const std::string& group, const std::string& key) {
    // A store that cannot be read leaves every switch off: a switch never stops the program.
    try {
        return ReadString(group, key) == "1";
    } catch (...) {
        return false;
    }
}
