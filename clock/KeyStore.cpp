#include "Platform.h"

bool IKeyStore::ReadSwitch(const std::string& group, const std::string& key) {
    // A store that cannot be read leaves every switch off: a switch never stops the program.
    try {
        return LoadSwitch(group, key);
    } catch (...) {
        return false;
    }
}

bool IKeyStore::LoadSwitch(const std::string& group, const std::string& key) {
    return ReadString(group, key) == "1";
}
