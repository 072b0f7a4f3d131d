#pragma once

#include <QOpenGLWidget>

#include "clock/Platform.h"

// A panel for the engine inside a widget form: an OpenGL widget, so that child labels can lie
// over the picture (they cannot over a native GL window).
//
// The engine draws from its timer, outside paintGL. The widget therefore keeps its framebuffer
// between paints, and a swap only asks the toolkit to compose the frame that is already there;
// a tick that draws nothing asks for no repaint. The toolkit makes its own context current when
// it composes the window, so the engine makes the widget's current again before it draws. The
// framebuffer keeps the last frame through exposes; only a new framebuffer (the first, or one
// made for a new size) loses it.
class TGLWidgetPanel final : public QOpenGLWidget, public TPanel {
  public:
    explicit TGLWidgetPanel(QWidget* parent = nullptr);
    ~TGLWidgetPanel() override;

    int ClientWidth() const override;
    int ClientHeight() const override;
    bool SetPixelFormat() override;
    bool DescribePixelFormat(TPixelFormat& format) override;
    void CreateContext() override;
    // Makes the widget's context current with its framebuffer bound, once the engine has made
    // its context here; does nothing before that or after DeleteContext.
    void MakeCurrent() override;
    void SwapBuffers() override;
    bool ContentLost() const override { return FContentLost; }
    void DeleteContext() override;

    bool HasContext() const { return FContextMade; }
    // Whether the display gives OpenGL at all. Without it the panel must not stand in a window:
    // the toolkit then composes that window through OpenGL and crashes at its first expose.
    static bool DisplayHasGL();
    // The number of frames the engine has handed over.
    int Swaps() const { return FSwaps; }

  protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int width, int height) override;

  private:
    bool FContextMade = false;
    int FSwaps = 0;
    bool FContentLost = true;
};
