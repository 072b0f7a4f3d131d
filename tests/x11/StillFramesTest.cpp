// Still ticks left out and frames redrawn only in the box that changes change nothing on the
// screen. Two engines with real GL run side by side through the same simulated clock time and
// the same changes, one drawing only the frames that change (a box of the screen where only
// some drums turn, when the panel can show a box alone), the other drawing every tick whole;
// after every tick both windows' parts of the screen are read back from the X server and must
// be the same, pixel for pixel. The first clock's back buffer is overwritten after every frame it
// shows, since nothing may be taken from it that the frame did not draw. The span holds seconds
// turns, an hour and a minute change with seconds shown and a minute change without, seconds on
// and off, both hour forms, a colour and a font change, a resize, a window mapped over the clocks
// and taken away again, and the clocks' windows unmapped and mapped again. It runs with the box
// copy and with the driver's box copy left out (whole frames only).

#include <QtGui/qguiapplication_platform.h>
#include <QTest>

#include <GL/gl.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WatchedPanel.h"
#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "platform/gl/RealGL.h"
#include "platform/qt/FaceRaster.h"
#include "platform/qt/GLWindowPanel.h"

namespace {

// The window panel, counting the frames handed to it, and showing boxes alone when the window
// can. After each frame it fills the back buffer with a loud colour and the depth buffer with
// the nearest depth, as a driver may leave them after a swap.
class TCountingPanel final : public TWatchedPanel {
  public:
    using TWatchedPanel::TWatchedPanel;
    int Swaps = 0;
    int Boxes = 0;
    bool Spoil = false;

    bool CanShowBox() const override { return FPanel.CanShowBox(); }
    void SwapBuffers() override {
        ++Swaps;
        FPanel.SwapBuffers();
        SpoilBackBuffer();
    }
    void ShowBox(const TBox& box) override {
        ++Boxes;
        FPanel.ShowBox(box);
        SpoilBackBuffer();
    }

  private:
    void SpoilBackBuffer() {
        if (!Spoil) {
            return;
        }
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClearDepth(0.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
    }
};

// One clock: its window at a place on the screen, its engine on its own platform.
struct TClock {
    TFakePlatform Fakes;
    TRealGL GL;
    TQtFaceRaster Raster;
    TGLWindowPanel Window;
    TCountingPanel Panel{Window};
    std::unique_ptr<TTumbra> Engine;
    int Left = 0, Top = 0;

    TClock(int left, int top, bool everyTick, bool boxCopy = true) : Left(left), Top(top) {
        Fakes.Platform.GL = &GL;
        Fakes.Platform.Raster = &Raster;
        Fakes.Platform.DrawEveryTick = everyTick;
        Panel.Spoil = !everyTick;
        if (!boxCopy) {
            Window.LeaveBoxCopyOut();
        }
        Window.setFlags(Qt::Window | Qt::FramelessWindowHint);
        Window.setGeometry(left, top, 320, 200);
        Window.show();
        Engine = std::make_unique<TTumbra>(&Panel, Fakes.Platform);
    }
    ~TClock() { Engine.reset(); }
};

constexpr int kAreaWidth = 360, kAreaHeight = 300;
constexpr int kLeftA = 20, kLeftB = 700, kTop = 30;

// The parameter: whether the first clock's window may copy a box of its back buffer.
class StillFrames : public ::testing::TestWithParam<bool> {
  protected:
    xcb_connection_t* C = nullptr;
    xcb_window_t Root = 0;

    void SetUp() override {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_NE(x11, nullptr);
        C = x11->connection();
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(C)).data;
        Root = screen->root;
        // A plain black desktop, the same behind both clocks.
        xcb_change_window_attributes(C, Root, XCB_CW_BACK_PIXEL, &screen->black_pixel);
        xcb_clear_area(C, 0, Root, 0, 0, 0, 0);
        RoundTrip();
    }

    // What the screen shows around a clock, read from the X server on the toolkit's own
    // connection, so that it comes after every frame swapped there.
    std::vector<std::uint8_t> Screen(int left, int top) {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            C,
            xcb_get_image(C, XCB_IMAGE_FORMAT_Z_PIXMAP, Root, static_cast<int16_t>(left - 10),
                          static_cast<int16_t>(top - 10), kAreaWidth, kAreaHeight, ~0u),
            nullptr);
        if (image == nullptr) {
            return {};
        }
        const std::uint8_t* data = xcb_get_image_data(image);
        std::vector<std::uint8_t> pixels(data, data + xcb_get_image_data_length(image));
        std::free(image);
        return pixels;
    }

    // A plain window over part of a clock, drawn by the server in one colour.
    xcb_window_t Cover(int left, int top) {
        const xcb_window_t window = xcb_generate_id(C);
        const std::uint32_t values[] = {0x00FF00, 1};
        xcb_create_window(C, XCB_COPY_FROM_PARENT, window, Root, static_cast<int16_t>(left + 60),
                          static_cast<int16_t>(top + 40), 150, 90, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        xcb_map_window(C, window);
        return window;
    }

    void RoundTrip() { std::free(xcb_get_input_focus_reply(C, xcb_get_input_focus(C), nullptr)); }
};

int Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) {
        return -1;
    }
    int count = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        count += (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ? 1 : 0;
    }
    return count;
}

TEST_P(StillFrames, TheScreenAfterEveryTickIsTheSameAsWhenEveryTickDraws) {
    const bool boxCopy = GetParam();
    TClock rule(kLeftA, kTop, false, boxCopy);
    TClock every(kLeftB, kTop, true);
    TClock* const clocks[] = {&rule, &every};
    for (TClock* clock : clocks) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&clock->Window));
    }
    // Waits until the toolkit has seen what the server did to both windows.
    const auto settle = [&](const std::function<bool(TGLWindowPanel&)>& seen) {
        RoundTrip();
        for (TClock* clock : clocks) {
            QTRY_VERIFY_WITH_TIMEOUT(seen(clock->Window), 10000);
        }
        QCoreApplication::processEvents();
    };
    const auto all = [&](const std::function<void(TTumbra&)>& change) {
        return [&, change] {
            for (TClock* c : clocks)
                change(*c->Engine);
        };
    };

    TFont serif;
    serif.Name = "DejaVu Serif";
    serif.Style = fsBold;
    serif.Color = 0x0000FFFF;
    std::vector<xcb_window_t> covers;
    // Clock time in milliseconds: 40 a tick from 12:59:57, with two jumps to just before the
    // next minute. A new second comes every 25 ticks; the comments name the turns going on.
    int ms = (12 * 3600 + 59 * 60 + 57) * 1000;
    const std::map<int, std::pair<const char*, std::function<void()>>> kChanges = {
        {15, {"seconds on", all([](TTumbra& e) { e.SetShowSeconds(true); })}},
        // 12:59:58 and :59 turn the seconds drum; 13:00:00 (tick 75) all three drums.
        {110, {"to 13:00:59.5", [&] { ms = (13 * 3600 + 59) * 1000 + 500; }}},
        // 13:01:00 (tick 123): the minutes and seconds drums.
        {140, {"24-hour", all([](TTumbra& e) { e.Set24Hour(true); })}},
        {152,
         {"background colour during a turn", all([](TTumbra& e) { e.SetBackColor(0x00402010); })}},
        {176, {"frame colour during a turn", all([](TTumbra& e) { e.SetFrameColor(0x000000C0); })}},
        {190, {"font", all([&](TTumbra& e) { e.SetFont(&serif); })}},
        {205,
         {"resize",
          [&] {
              for (TClock* c : clocks)
                  c->Window.resize(300, 260);
              // The size the server gave, as the program learns it, not the one asked for: the
              // program resizes its engine only then.
              settle([](TGLWindowPanel& w) {
                  return w.ClientWidth() == 300 && w.ClientHeight() == 260;
              });
              for (TClock* c : clocks)
                  c->Engine->Resize();
          }}},
        {226,
         {"a window over the clocks during a turn",
          [&] {
              for (TClock* c : clocks)
                  covers.push_back(Cover(c->Left, c->Top));
              RoundTrip();
          }}},
        {232,
         {"the window taken away during the turn",
          [&] {
              for (xcb_window_t w : covers)
                  xcb_destroy_window(C, w);
              settle([](TGLWindowPanel& w) { return w.ContentLost(); });
          }}},
        {250,
         {"the clocks unmapped during a turn",
          [&] {
              for (TClock* c : clocks)
                  c->Window.hide();
              settle([](TGLWindowPanel& w) { return !w.isExposed(); });
          }}},
        {256,
         {"the clocks mapped again during the turn",
          [&] {
              for (TClock* c : clocks)
                  c->Window.show();
              settle([](TGLWindowPanel& w) { return w.isExposed() && w.ContentLost(); });
          }}},
        {275, {"seconds off", all([](TTumbra& e) { e.SetShowSeconds(false); })}},
        {290, {"to 13:02:59.6", [&] { ms = (13 * 3600 + 2 * 60 + 59) * 1000 + 600; }}},
        // 13:03:00 (tick 300): the minutes drum alone.
        {320, {"12-hour", all([](TTumbra& e) { e.Set24Hour(false); })}},
    };
    const int kTicks = 335;
    const char* last = "start at 12:59:57";
    int compared = 0;
    for (int tick = 0; tick < kTicks; ++tick, ms += 40) {
        if (const auto it = kChanges.find(tick); it != kChanges.end()) {
            last = it->second.first;
            it->second.second();
        }
        for (TClock* clock : clocks) {
            clock->Fakes.Clock.Time = {ms / 3600000 % 24, ms / 60000 % 60, ms / 1000 % 60};
            clock->Engine->Render();
        }
        const auto a = Screen(rule.Left, rule.Top);
        const auto b = Screen(every.Left, every.Top);
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(Differences(a, b), 0) << "tick " << tick << ", after: " << last;
        ++compared;
        // Keep the window system served between ticks, as the event loop would.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(compared, kTicks);
    EXPECT_EQ(every.Panel.Swaps, kTicks);
    EXPECT_EQ(every.Panel.Boxes, 0);
    // Turns, repaints, the resize, the uncovering and the new map draw; nothing else does.
    const int drawn = rule.Panel.Swaps + rule.Panel.Boxes;
    EXPECT_LT(drawn, kTicks * 3 / 4);
    EXPECT_GT(drawn, 150);
    if (boxCopy) {
        // Llvmpipe under X11 copies boxes: most turn frames are boxes.
        EXPECT_TRUE(rule.Window.CanShowBox());
        EXPECT_GT(rule.Panel.Boxes, 100);
        EXPECT_LT(rule.Panel.Swaps, 60);
    } else {
        EXPECT_FALSE(rule.Window.CanShowBox());
        EXPECT_EQ(rule.Panel.Boxes, 0);
    }
    std::printf("%d ticks: %d whole frames and %d boxes drawn by the rule, %d drawing every tick\n",
                kTicks, rule.Panel.Swaps, rule.Panel.Boxes, every.Panel.Swaps);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(BoxCopy, StillFrames, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Boxes" : "WithoutTheBoxCopy";
                         });

}  // namespace
