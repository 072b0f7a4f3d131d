// tumbra-screen-probe IGNORED X,Y...: prints the screen's colour at each point, one "X,Y RRGGBB"
// a line, read through GDI from the whole screen. The first argument is a file name that other
// screen readers of the tests take; it is not used.

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    const HDC screen = GetDC(nullptr);
    for (int i = 2; i < argc; ++i) {
        int x = 0;
        int y = 0;
        if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2) {
            std::fprintf(stderr, "not a point: %s\n", argv[i]);
            return 2;
        }
        const COLORREF c = GetPixel(screen, x, y);
        std::printf("%d,%d %02x%02x%02x\n", x, y, GetRValue(c), GetGValue(c), GetBValue(c));
    }
    ReleaseDC(nullptr, screen);
    return 0;
}
