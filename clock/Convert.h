#pragma once

#include <cstdint>
#include <string>

// Text to a signed 32-bit integer: optional leading blanks, an optional sign, then decimal
// digits, or hexadecimal ones after "$", "0x" or "0X". A hexadecimal value fills all 32 bits, so
// "0xFFFFFFFF" is -1. Anything else, a value out of range included, throws Exception
// "'<text>' is not a valid integer value".
std::int32_t StrToInt(const std::string& text);
