// tumbra_glx_scene: the clock's scene in the least program that can draw it, for the
// whole-program benchmark. Plain Xlib and GLX, no toolkit: a window over the whole screen, and
// 25 times a second either
//   --drums N (default 3)  the saver's frame, drawn every tick: both clears, the camera, and for
//                          each of N drums its 512 x 512 RGB texture deleted, made and uploaded
//                          and its textured quad, then the swap; or
//   --clear                only the two clears and the swap.
// The faces are painted once at the start (frame, panel, a bar where the digits stand); nothing
// turns. Ends on SIGTERM or SIGINT.

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

volatile sig_atomic_t Stop = 0;

void OnSignal(int) {
    Stop = 1;
}

constexpr int kSize = 512;

// A face like the clock's: a frame, a panel inside it and a light block for the digits, rows
// red, green, blue.
std::vector<std::uint8_t> MakeFace() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSize) * kSize * 3);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            std::uint8_t v = 0x1E;
            if (x >= 45 && x < kSize - 45 && y >= 30 && y < kSize - 30) {
                v = 0x0F;
            }
            if (x >= 120 && x < kSize - 120 && y >= 100 && y < kSize - 100) {
                v = 0xFF;
            }
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kSize + x) * 3];
            p[0] = p[1] = p[2] = v;
        }
    }
    return pixels;
}

void DrawDrum(GLuint& texture, const std::vector<std::uint8_t>& face, double position) {
    if (texture != 0) {
        glDeleteTextures(1, &texture);
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, kSize, kSize, 0, GL_RGB, GL_UNSIGNED_BYTE, face.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<float>(GL_MODULATE));
    glEnable(GL_TEXTURE_2D);
    const double w = 2.0, z = 3.0;
    glPushMatrix();
    glTranslated(0.0, position, 0.0);
    glColor3d(1.0, 1.0, 1.0);
    glBegin(GL_QUADS);
    glNormal3d(1.0, 0.0, 0.0);
    glTexCoord2d(0.0, 1.0);
    glVertex3d(0.0, -w, z);
    glTexCoord2d(1.0, 1.0);
    glVertex3d(0.0, w, z);
    glTexCoord2d(1.0, 0.0);
    glVertex3d(0.0, w, -z);
    glTexCoord2d(0.0, 0.0);
    glVertex3d(0.0, -w, -z);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

}  // namespace

int main(int argc, char** argv) {
    int drums = 3;
    bool clearOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--clear") == 0) {
            clearOnly = true;
        } else if (std::strcmp(argv[i], "--drums") == 0 && i + 1 < argc) {
            drums = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--drums N | --clear]\n", argv[0]);
            return 2;
        }
    }
    if (drums < 1 || drums > 3) {
        std::fprintf(stderr, "tumbra_glx_scene: 1 to 3 drums\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "tumbra_glx_scene: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
        8,        GLX_DEPTH_SIZE,   24,           None};
    XVisualInfo* visual = glXChooseVisual(display, screen, attributes);
    if (visual == nullptr) {
        std::fprintf(stderr, "tumbra_glx_scene: no GL visual\n");
        return 1;
    }
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    set.background_pixel = 0;
    set.override_redirect = True;
    const Window window =
        XCreateWindow(display, root, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, visual->depth, InputOutput, visual->visual,
                      CWColormap | CWBackPixel | CWOverrideRedirect, &set);
    XStoreName(display, window, clearOnly ? "GLX clear" : "GLX scene");
    XMapRaised(display, window);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    if (context == nullptr || !glXMakeCurrent(display, window, context)) {
        std::fprintf(stderr, "tumbra_glx_scene: no GL context\n");
        return 1;
    }
    XSync(display, False);

    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double r = static_cast<double>(height) / width;
    if (r >= 1.0) {
        glFrustum(-0.5, 0.5, -0.5 * r, 0.5 * r, 1.0, 1000.0);
    } else {
        glFrustum(-0.5 / r, 0.5 / r, -0.5, 0.5, 1.0, 1000.0);
    }

    const std::vector<std::uint8_t> face = MakeFace();
    std::vector<GLuint> textures(static_cast<std::size_t>(drums), 0);
    const double spacing = 2.25;
    const double positions[3][3] = {
        {0.0, 0.0, 0.0}, {-spacing, spacing, 0.0}, {-2 * spacing, 0.0, 2 * spacing}};

    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (Stop == 0) {
        glClear(GL_COLOR_BUFFER_BIT);
        glClear(GL_DEPTH_BUFFER_BIT);
        if (!clearOnly) {
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            gluLookAt(10.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_NORMALIZE);
            for (int d = 0; d < drums; ++d) {
                DrawDrum(textures[static_cast<std::size_t>(d)], face, positions[drums - 1][d]);
            }
        }
        glXSwapBuffers(display, window);
        // The X events (there are none asked for) are not read; keep the connection flowing.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        next.tv_nsec += 40 * 1000 * 1000;
        if (next.tv_nsec >= 1000 * 1000 * 1000) {
            next.tv_nsec -= 1000 * 1000 * 1000;
            ++next.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0 && Stop == 0) {
        }
    }
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XFree(visual);
    XCloseDisplay(display);
    return 0;
}
