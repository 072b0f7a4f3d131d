// The three failures of the GL surface's set-up, each forced the way it can really happen: the
// format cannot be read back (through the surface seam, since no display makes Qt fail there),
// no GL at all (Qt without a GL integration), and a 16-bit display (a server whose only visuals
// have 16 bits). Each shows its box, captioned "Error", with its exact text, one OK button and no
// icon; after OK the message loop ends, and no GL call is ever made.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "X11Display.h"
#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "forms/TumbraU1.h"
#include "platform/Application.h"
#include "platform/GLWindowPanel.h"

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

// The real window, except that the format it was given cannot be read back.
class TUnreadablePanel final : public TPanel {
  public:
    explicit TUnreadablePanel(TGLWindowPanel& panel) : FPanel(panel) {}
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
    TGLWindowPanel& FPanel;
};

// A main window for an engine on that panel, ticking every 40 ms like the program's windows.
class TProbeForm final : public TForm {
  public:
    explicit TProbeForm(TApplication& app) : FApp(app), Panel(Window) {
        Window.resize(320, 240);
        Clock = std::make_unique<TTumbra>(&Panel, app.Platform());
        QObject::connect(&Timer, &QTimer::timeout,
                         [this] { FApp.Guard([this] { Clock->Render(); }); });
        Timer.start(40);
    }
    ~TProbeForm() override {
        Timer.stop();
        Clock.reset();
    }
    void Show() override { Window.show(); }
    void Close() override { FApp.CloseMainForm(); }

    TApplication& FApp;
    TGLWindowPanel Window;
    TUnreadablePanel Panel;
    std::unique_ptr<TTumbra> Clock;
    QTimer Timer;
};

struct TTestApp {
    int Argc = 1;
    char Name[11] = "Tumbra.scr";
    char* Argv[2] = {Name, nullptr};
    TApplication App{Argc, Argv};
    TRecordingGL GL;

    TTestApp() {
        App.Initialize();
        App.SetTitle("Tumbra XE");
        App.Platform().GL = &GL;
    }
};

TEST(SetupFailure, UnreadableFormatShowsItsBoxAndEndsWithoutAnyGLCall) {
    TTestApp test;
    TBoxAnswer answer;
    TProbeForm* form = nullptr;
    test.App.CreateForm(form);
    test.App.Run();
    ExpectOneErrorBox(answer.Seen, "-> DescribePixelFormat <-");
    EXPECT_FALSE(form->Clock->GLReady());
    form->Clock.reset();
    EXPECT_EQ(form->Panel.ContextDeletes, 0);
    EXPECT_TRUE(test.GL.Calls.empty()) << test.GL.Calls.front();
}

// The full-screen window on the display this test runs on, which cannot give it a surface: the
// expected text comes with the display (TUMBRA_EXPECTED_BOX).
TEST(SetupFailure, TheDisplaysOwnFailureShowsItsBoxAndEndsWithoutAnyGLCall) {
    const char* expected = std::getenv("TUMBRA_EXPECTED_BOX");
    if (expected == nullptr) {
        GTEST_SKIP() << "needs a display that cannot give a surface, named by TUMBRA_EXPECTED_BOX";
    }
    TTestApp test;
    TBoxAnswer answer;
    TForm1* form = nullptr;
    test.App.CreateForm(form);
    test.App.Run();
    ExpectOneErrorBox(answer.Seen, expected);
    ASSERT_NE(form->Clock(), nullptr);
    EXPECT_FALSE(form->Clock()->GLReady());
    EXPECT_TRUE(test.GL.Calls.empty()) << test.GL.Calls.front();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!UseX11Display()) {
        return 77;
    }
    return RUN_ALL_TESTS();
}
