#pragma once

#include <string>

// Creates a settings file with the defaults at path, unless something is there already, which is
// never touched. On failure, error says what went wrong.
enum class TMakeResult { Made, Existed, Failed };
TMakeResult MakeDefaultSettings(const std::string& path, std::string& error);
