#pragma once

#include "clock/Platform.h"
#include "platform/qt/GLWindowPanel.h"

// A real window panel with every call passed on, for tests that look at the frames the engine
// hands to it: they override SwapBuffers and pass the swap on themselves.
class TWatchedPanel : public TPanel {
  public:
    explicit TWatchedPanel(TGLWindowPanel& panel) : FPanel(panel) {}

    int ClientWidth() const override { return FPanel.ClientWidth(); }
    int ClientHeight() const override { return FPanel.ClientHeight(); }
    bool SetPixelFormat() override { return FPanel.SetPixelFormat(); }
    bool DescribePixelFormat(TPixelFormat& format) override {
        return FPanel.DescribePixelFormat(format);
    }
    void CreateContext() override { FPanel.CreateContext(); }
    void MakeCurrent() override { FPanel.MakeCurrent(); }
    void SwapBuffers() override { FPanel.SwapBuffers(); }
    bool ContentLost() const override { return FPanel.ContentLost(); }
    void DeleteContext() override { FPanel.DeleteContext(); }

  protected:
    TGLWindowPanel& FPanel;
};
