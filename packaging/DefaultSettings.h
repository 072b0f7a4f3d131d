#pragma once

#include <string>

// Creates a settings file with the defaults at path, unless a regular file is there already (the
// user's, never touched: Existed). Anything else there (a folder, a link that leads to no file)
// cannot become a settings file and is a failure; error then says why.
enum class TMakeResult { Made, Existed, Failed };
TMakeResult MakeDefaultSettings(const std::string& path, std::string& error);
