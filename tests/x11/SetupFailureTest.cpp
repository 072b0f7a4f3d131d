// The three failures of the GL surface's set-up, each forced the way it can really happen: the
// format cannot be read back (through the surface seam, since no display makes Qt fail there),
// no GL at all (Qt without a GL integration), and a 16-bit display (a server whose only visuals
// have 16 bits). Each shows its box, captioned "Error", with its exact text, one OK button and no
// icon; after OK the message loop ends, and no GL call is ever made. The display's own failures
// are tried in each of the three windows (full screen, preview in a host window, settings
// dialog); the unreadable format on each kind of surface (the native GL window of the two saver
// windows, the dialog's GL widget).

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "forms/qt/TumbraU1.h"
#include "forms/qt/TumbraU2.h"
#include "forms/qt/TumbraU3.h"
#include "platform/qt/Application.h"
#include "platform/qt/GLWidgetPanel.h"
#include "platform/qt/GLWindowPanel.h"

#include <xcb/xcb.h>

#include <string>
#include <vector>

namespace {

struct TSeenBox {
    QString Text, Caption;
    QMessageBox::Icon Icon = QMessageBox::Critical;
    int Buttons = 0;
    QMessageBox::StandardButtons Standard;
};

// Answers every modal box as a user would, and remembers what each said.
class TBoxAnswer {
  public:
    TBoxAnswer() {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Seen.push_back({box->text(), box->windowTitle(), box->icon(),
                                static_cast<int>(box->buttons().size()), box->standardButtons()});
                if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                    ok->click();
                } else {
                    box->done(0);
                }
            }
        });
        FTimer.start(20);
    }
    std::vector<TSeenBox> Seen;

  private:
    QTimer FTimer;
};

void ExpectOneErrorBox(const std::vector<TSeenBox>& seen, const char* text) {
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Text.toStdString(), text);
    EXPECT_EQ(seen[0].Caption.toStdString(), "Error");
    EXPECT_EQ(seen[0].Icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen[0].Buttons, 1);
    EXPECT_EQ(seen[0].Standard, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// The real surface, except that the format it was given cannot be read back.
class TUnreadablePanel final : public TPanel {
  public:
    explicit TUnreadablePanel(TPanel& panel) : FPanel(panel) {}
    int ContextDeletes = 0;

    int ClientWidth() const override { return FPanel.ClientWidth(); }
    int ClientHeight() const override { return FPanel.ClientHeight(); }
    bool SetPixelFormat() override { return FPanel.SetPixelFormat(); }
    bool DescribePixelFormat(TPixelFormat&) override { return false; }
    void CreateContext() override { FPanel.CreateContext(); }
    void MakeCurrent() override { FPanel.MakeCurrent(); }
    void SwapBuffers() override { FPanel.SwapBuffers(); }
    bool ContentLost() const override { return FPanel.ContentLost(); }
    void DeleteContext() override {
        ++ContextDeletes;
        FPanel.DeleteContext();
    }

  private:
    TPanel& FPanel;
};

// The two kinds of surface: the saver windows' native GL window, and the dialog's GL widget in
// a widget window.
struct TNativeSurface {
    TGLWindowPanel Window;
    TPanel& Panel() { return Window; }
    void Show() { Window.show(); }
};
struct TWidgetSurface {
    QWidget Window;
    TGLWidgetPanel* Widget = new TGLWidgetPanel(&Window);
    TPanel& Panel() { return *Widget; }
    void Show() { Window.show(); }
};

// A main window for an engine on such a surface, ticking every 40 ms like the program's
// windows.
template <class TSurface>
class TProbeForm final : public TForm {
  public:
    explicit TProbeForm(TApplication& app) : FApp(app), Panel(Surface.Panel()) {
        Surface.Window.resize(320, 240);
        Clock = std::make_unique<TTumbra>(&Panel, app.Platform());
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            FApp.Guard([this] {
                if constexpr (std::is_same_v<TSurface, TWidgetSurface>) {
                    Surface.Widget->MakeCurrent();
                }
                Clock->Render();
            });
        });
        Timer.start(40);
    }
    ~TProbeForm() override {
        Timer.stop();
        Clock.reset();
    }
    void Show() override { Surface.Show(); }
    void Close() override { FApp.CloseMainForm(); }

    TApplication& FApp;
    TSurface Surface;
    TUnreadablePanel Panel;
    std::unique_ptr<TTumbra> Clock;
    QTimer Timer;
};

struct TTestApp {
    explicit TTestApp(std::vector<std::string> args = {}) : Args(std::move(args)) {
        Args.insert(Args.begin(), "Tumbra.scr");
        for (std::string& arg : Args) {
            Argv.push_back(arg.data());
        }
        Argv.push_back(nullptr);
        Argc = static_cast<int>(Args.size());
        App = std::make_unique<TApplication>(Argc, Argv.data());
        App->Initialize();
        App->SetTitle("Tumbra XE");
        App->Platform().GL = &GL;
    }

    std::vector<std::string> Args;
    std::vector<char*> Argv;
    int Argc = 0;
    std::unique_ptr<TApplication> App;
    TRecordingGL GL;
};

template <class TSurface>
void ExpectUnreadableFormatBox() {
    TTestApp test;
    TBoxAnswer answer;
    TProbeForm<TSurface>* form = nullptr;
    test.App->CreateForm(form);
    test.App->Run();
    ExpectOneErrorBox(answer.Seen, "-> DescribePixelFormat <-");
    EXPECT_FALSE(form->Clock->GLReady());
    form->Clock.reset();
    EXPECT_EQ(form->Panel.ContextDeletes, 0);
    EXPECT_TRUE(test.GL.Calls.empty()) << test.GL.Calls.front();
}

TEST(SetupFailure, UnreadableFormatShowsItsBoxAndEndsWithoutAnyGLCall) {
    ExpectUnreadableFormatBox<TNativeSurface>();
}

TEST(SetupFailure, UnreadableFormatOnTheDialogsSurfaceShowsItsBoxAndEnds) {
    ExpectUnreadableFormatBox<TWidgetSurface>();
}

// A host's window for the preview: a window of another X connection.
class THost {
  public:
    THost() : FConnection(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        Id = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, Id, screen->root, 0, 0, 320, 240, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(FConnection, Id);
        xcb_flush(FConnection);
    }
    ~THost() { xcb_disconnect(FConnection); }
    THost(const THost&) = delete;
    THost& operator=(const THost&) = delete;
    xcb_window_t Id = 0;

  private:
    xcb_connection_t* FConnection;
};

enum class TMode { FullScreen, Preview, Settings };

class SetupFailureInEachMode : public ::testing::TestWithParam<TMode> {};

// Each window of the program on the display this test runs on, which cannot give it a surface:
// the expected text comes with the display (TUMBRA_EXPECTED_BOX).
TEST_P(SetupFailureInEachMode, TheDisplaysOwnFailureShowsItsBoxAndEndsWithoutAnyGLCall) {
    const char* expected = std::getenv("TUMBRA_EXPECTED_BOX");
    if (expected == nullptr) {
        GTEST_SKIP() << "needs a display that cannot give a surface, named by TUMBRA_EXPECTED_BOX";
    }
    std::unique_ptr<THost> host;
    std::vector<std::string> args;
    switch (GetParam()) {
        case TMode::FullScreen:
            args = {"/s"};
            break;
        case TMode::Preview:
            host = std::make_unique<THost>();
            args = {"/p", std::to_string(host->Id)};
            break;
        case TMode::Settings:
            break;
    }
    TTestApp test(args);
    TBoxAnswer answer;
    // The preview window shows nothing of its engine; the two others do.
    const TTumbra* clock = nullptr;
    switch (GetParam()) {
        case TMode::FullScreen: {
            TForm1* form = nullptr;
            test.App->CreateForm(form);
            test.App->Run();
            clock = form->Clock();
            ASSERT_NE(clock, nullptr);
            break;
        }
        case TMode::Preview: {
            TForm2* form = nullptr;
            test.App->CreateForm(form);
            test.App->Run();
            break;
        }
        case TMode::Settings: {
            TForm3* form = nullptr;
            test.App->CreateForm(form);
            test.App->Run();
            clock = form->Clock();
            ASSERT_NE(clock, nullptr);
            break;
        }
    }
    ExpectOneErrorBox(answer.Seen, expected);
    if (clock != nullptr) {
        EXPECT_FALSE(clock->GLReady());
    }
    EXPECT_TRUE(test.GL.Calls.empty()) << test.GL.Calls.front();
}

INSTANTIATE_TEST_SUITE_P(Modes, SetupFailureInEachMode,
                         ::testing::Values(TMode::FullScreen, TMode::Preview, TMode::Settings),
                         [](const ::testing::TestParamInfo<TMode>& mode) {
                             switch (mode.param) {
                                 case TMode::FullScreen:
                                     return std::string("FullScreen");
                                 case TMode::Preview:
                                     return std::string("Preview");
                                 case TMode::Settings:
                                     break;
                             }
                             return std::string("Settings");
                         });

}  // namespace
