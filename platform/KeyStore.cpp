#include "KeyStore.h"

// Not read yet: every key reads as missing.
std::string TXdgKeyStore::ReadString(const std::string&, const std::string&) {
    return "";
}
