// The full-screen window when its engine cannot be made: the error is shown, the window still
// shows and ticks, and a key still ends it.

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "forms/qt/TumbraU1.h"
#include "platform/qt/Application.h"

namespace {

// A face raster that fails the first time a face is painted, as the engine's construction does.
class TFailingRaster final : public IFaceRaster {
  public:
    void Begin(int) override { throw Exception("No face can be painted"); }
    void FillRect(int, int, int, int, TColor) override {}
    int SetFont(const TFont&, int cellHeight) override { return cellHeight; }
    void TextOut(int, int, const std::string&, TColor, TTextAlign) override {}
    void CopyBottomUp(std::uint8_t*) override {}
    void End() override {}
};

TEST(FullScreenForm, WithoutAnEngineTheErrorIsShownAndTheWindowStillRunsAndCloses) {
    int argc = 1;
    char name[] = "Tumbra.scr";
    char* argv[] = {name, nullptr};
    TApplication app(argc, argv);
    app.Initialize();
    app.SetTitle("Tumbra XE");
    TFailingRaster raster;
    app.Platform().Raster = &raster;

    // Answers the exception display as a user would, and remembers what it said.
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            box->accept();
        }
    });
    answer.start(20);

    TForm1* form = nullptr;
    app.CreateForm(form);
    answer.stop();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Clock(), nullptr);
    EXPECT_EQ(text.toStdString(), "No face can be painted.");
    EXPECT_EQ(caption.toStdString(), "Tumbra XE");
    EXPECT_EQ(icon, QMessageBox::Critical);

    // A few ticks and a resize run with no engine behind them; then a key ends the loop.
    int ticks = 0;
    bool shown = false;
    QObject::connect(form->Timer1.get(), &QTimer::timeout, [&] {
        shown = shown || form->Panel1->isVisible();
        if (++ticks == 3) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QCoreApplication::sendEvent(form->Panel1.get(), &key);
        }
    });
    app.Run();
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(shown);
}

}  // namespace
