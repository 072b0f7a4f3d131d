// Preloaded into the program under test in the sanitizer build: libraries stay loaded until the
// process ends. Mesa unloads its GL driver when the display closes, and a block the driver keeps
// would then be reported from an unknown module, which no suppression can name; kept loaded, the
// report names the driver and the system-library suppressions apply.

extern "C" int dlclose(void*) {
    return 0;
}
