// tumbra_floor: the least any full-screen GL clock of ours can cost. The same native GL window
// as the saver's (format, flags, full-screen set-up, 40 ms precise timer), on the same toolkit
// set-up, but each tick only clears the colour and depth buffers and swaps: nothing is drawn.
// The whole-program benchmark compares the saver with it. Ends on SIGTERM (the default action).

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "platform/qt/GLWindowPanel.h"

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "tumbra_floor: needs an X display (run it under scripts/xvfb.sh)\n");
        return 1;
    }
    QApplication app(argc, argv);
    TGLWindowPanel panel;
    panel.setTitle("Floor");
    panel.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        panel.setScreen(screen);
        panel.setGeometry(screen->geometry());
    }
    panel.showFullScreen();

    bool ready = false;
    QTimer timer;
    timer.setInterval(40);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &panel, [&] {
        if (!ready) {
            // Set up as the saver's first tick does: context, current, black clear colour.
            TPixelFormat format;
            if (!panel.SetPixelFormat() || !panel.DescribePixelFormat(format)) {
                std::fprintf(stderr, "tumbra_floor: no GL surface\n");
                QCoreApplication::exit(1);
                return;
            }
            panel.CreateContext();
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glViewport(0, 0, panel.ClientWidth(), panel.ClientHeight());
            ready = true;
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glClear(GL_DEPTH_BUFFER_BIT);
        panel.SwapBuffers();
    });
    timer.start();
    const int rc = QApplication::exec();
    panel.DeleteContext();
    return rc;
}
