// Feeds any bytes to the settings loader and checks what it promises: it never reads outside
// the input (AddressSanitizer watches), never allocates more than the input can account for,
// always yields a valid UTF-8 face name, and a well-formed record saves back to its own bytes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sanitizer/allocator_interface.h>

#include "clock/SettingsFile.h"

namespace {

bool gTracking = false;
std::size_t gLargest = 0;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "settings_fuzz: %s\n", what);
        std::abort();
    }
}

std::uint32_t Int32At(const std::uint8_t* data, std::size_t offset) {
    std::uint32_t v;
    std::memcpy(&v, data + offset, sizeof v);
    return v;  // the build machines are little-endian, as the file is
}

}  // namespace

// Records the largest single allocation while the loader runs.
void OnMalloc(const volatile void*, std::size_t size) {
    if (gTracking && size > gLargest) {
        gLargest = size;
    }
}

void OnFree(const volatile void*) {}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Without the hooks the allocation check below would pass whatever happens.
    if (__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) == 0) {
        std::fprintf(stderr, "settings_fuzz: cannot install the allocation hooks\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TClockSettings settings;
    TFont font;
    font.Color = clWhite;
    TMemoryFile file({data, size});

    gLargest = 0;
    gTracking = true;
    const bool complete = ReadSettings(file, settings, font);
    gTracking = false;

    // One ill-formed byte becomes a three-byte replacement character, and a growing string may
    // hold up to twice what it needs: nothing beyond that, whatever the length field says.
    Check(gLargest <= 6 * size + 64, "allocated more than the input accounts for");
    Check(DecodeUtf8(font.Name) == font.Name, "face name is not valid UTF-8");
    Check(
        font.Name.size() <= std::max<std::size_t>(kMaxFaceNameBytes, std::strlen(kDefaultFontName)),
        "face name longer than a save can store");
    Check(font.Name.size() <= std::max<std::size_t>(3 * size, std::strlen(kDefaultFontName)),
          "face name longer than the input allows");
    Check(!complete || size >= kSettingsFixedBytes, "a short input loaded in full");

    if (complete) {
        const auto n = static_cast<std::int32_t>(Int32At(data, 14));
        Check(n >= 0 && kSettingsFixedBytes + static_cast<std::size_t>(n) <= size,
              "a record longer than the input loaded in full");
        const std::string raw(reinterpret_cast<const char*>(data) + 18,
                              static_cast<std::size_t>(n));
        // A record in the form the program writes saves back to the same bytes.
        const bool canonical = data[0] <= 1 && data[1] <= 1 && n > 0 && DecodeUtf8(raw) == raw &&
                               (Int32At(data, 18 + static_cast<std::size_t>(n)) >> 8) == 0;
        if (canonical) {
            const std::vector<std::uint8_t> saved = WriteSettings(settings, font);
            Check(saved.size() == kSettingsFixedBytes + static_cast<std::size_t>(n) &&
                      std::memcmp(saved.data(), data, saved.size()) == 0,
                  "a well-formed record did not save back to its bytes");
        }
    }
    return 0;
}
