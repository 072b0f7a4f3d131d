// The application object's message boxes, read off the screen while they are open, and the
// built program started where there is no display.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "AppTest.h"

namespace {

struct TSeenBox {
    bool Found = false;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    std::string Title, Text;
    int Buttons = 0;
    QMessageBox::StandardButtons Standard;
};

// Watches for the next modal box: once it is shown, notes what it shows and presses its OK
// button. A box that never turns up leaves Found false; one that cannot be read is closed
// after a generous wait, so that a failing test still ends.
class TBoxWatcher {
  public:
    TBoxWatcher() {
        FClock.start();
        QTimer::singleShot(0, &FContext, [this] { Check(); });
    }
    TSeenBox Seen;

  private:
    void Check() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            Seen.Found = true;
            Seen.Icon = box->icon();
            Seen.Title = box->windowTitle().toStdString();
            Seen.Text = box->text().toStdString();
            Seen.Buttons = static_cast<int>(box->buttons().size());
            Seen.Standard = box->standardButtons();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                box->done(0);
            }
            return;
        }
        if (FClock.elapsed() > 30000) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w)) {
                    box->done(0);
                }
            }
            return;
        }
        QTimer::singleShot(10, &FContext, [this] { Check(); });
    }

    QObject FContext;  // cancels a pending check when the watcher goes
    QElapsedTimer FClock;
};

void ExpectExceptionBox(const TSeenBox& seen, const std::string& text) {
    ASSERT_TRUE(seen.Found);
    EXPECT_EQ(seen.Icon, QMessageBox::Critical);
    EXPECT_EQ(seen.Title, "Tumbra XE");
    EXPECT_EQ(seen.Buttons, 1);
    EXPECT_EQ(seen.Standard, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(seen.Text, text);
}

TEST(ExceptionBox, StopIconOneOkButtonTitleAndTheMessageWithItsFullStop) {
    const struct {
        std::string Message, Shown;
    } kCases[] = {
        {"Cannot open file \"/home/u/Tumbra.ini\". Permission denied",
         "Cannot open file \"/home/u/Tumbra.ini\". Permission denied."},
        {"Settings saved.", "Settings saved."},
        {"Stop!", "Stop!"},
        // A box never stands empty.
        {"", "An unexpected error occurred."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Message);
        TBoxWatcher watcher;
        TestApplication->ShowException(Exception(c.Message));
        ExpectExceptionBox(watcher.Seen, c.Shown);
    }
}

TEST(ExceptionBox, HandlerExceptionsAreShownAndAnythingElseWithAText) {
    const struct {
        const char* Thrown;
        std::function<void()> Handler;
        std::string Shown;
    } kCases[] = {
        {"Exception", [] { throw Exception("Cannot read the settings"); },
         "Cannot read the settings."},
        {"int", [] { throw 42; }, "An unexpected error occurred."},
        {"std::runtime_error", [] { throw std::runtime_error("not ours"); }, "not ours."},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, "There is not enough memory."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Thrown);
        TBoxWatcher watcher;
        // Guard returns normally once the box is closed: the message loop goes on.
        TestApplication->Guard(c.Handler);
        ExpectExceptionBox(watcher.Seen, c.Shown);
    }
    // A handler that throws nothing shows nothing.
    TBoxWatcher watcher;
    int ran = 0;
    TestApplication->Guard([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    QApplication::processEvents();
    EXPECT_FALSE(watcher.Seen.Found);
}

TEST(ErrorBox, NoIconOneOkButtonAndTheCaptionGiven) {
    TBoxWatcher watcher;
    TestApplication->MessageBox("-> SetPixelFormat <-", "Error");
    ASSERT_TRUE(watcher.Seen.Found);
    EXPECT_EQ(watcher.Seen.Icon, QMessageBox::NoIcon);
    EXPECT_EQ(watcher.Seen.Title, "Error");
    EXPECT_EQ(watcher.Seen.Text, "-> SetPixelFormat <-");
    EXPECT_EQ(watcher.Seen.Buttons, 1);
    EXPECT_EQ(watcher.Seen.Standard, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// A display number with no server behind it: no socket and no lock file of a server.
QString UnusedDisplay() {
    for (int n = 4000; n < 5000; ++n) {
        if (!QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFile::exists(QString("/tmp/.X%1-lock").arg(n))) {
            return QString(":%1").arg(n);
        }
    }
    return QString();
}

// Without a display, or with one that cannot be reached, the program cannot open any of its
// windows: it says so once, on the terminal that started it, and ends normally (Qt's X11
// plugin would abort the process instead).
TEST(Program, WithoutAReachableDisplayPrintsOneMessageAndExitsWithZero) {
    const QString unused = UnusedDisplay();
    ASSERT_FALSE(unused.isEmpty());
    const struct {
        QString Display;  // empty: DISPLAY unset
        QString Says;
    } kDisplays[] = {
        {"", "DISPLAY"},
        {unused, "\"" + unused + "\""},
        {"no-such-host-or-format", "\"no-such-host-or-format\""},
    };
    const QStringList kArguments[] = {{}, {"/s"}, {"/p", "123"}, {"/c"}};
    for (const auto& d : kDisplays) {
        for (const auto& args : kArguments) {
            SCOPED_TRACE(("DISPLAY=" + d.Display + " " + args.join(' ')).toStdString());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            env.remove("QT_QPA_PLATFORM");
            if (!d.Display.isEmpty()) {
                env.insert("DISPLAY", d.Display);
            }
            QProcess program;
            program.setProcessEnvironment(env);
            program.start(QStringLiteral(TUMBRA_PROGRAM), args);
            ASSERT_TRUE(program.waitForStarted(30000)) << TUMBRA_PROGRAM;
            ASSERT_TRUE(program.waitForFinished(60000));
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.exitCode(), 0);
            const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
            const QString err = QString::fromLocal8Bit(program.readAllStandardError());
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
            const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 1) << err.toStdString();
            // The toolkit fails before the title is set: the program's file name leads the line.
            EXPECT_TRUE(lines[0].startsWith("Tumbra.scr: Cannot open a window"))
                << err.toStdString();
            EXPECT_TRUE(lines[0].contains(d.Says)) << err.toStdString();
        }
    }
}

// Tumbra is an X11 program: whatever platform the environment asks the toolkit for, or gives it
// on the command line, it runs on X11 or, with no X display, says so like that.
TEST(Program, OnAnyOtherPlatformWithoutAnXDisplayPrintsOneMessageAndExitsWithZero) {
    const struct {
        QString Platform;
        QStringList Args;
    } kCases[] = {
        {"offscreen", {}},
        {"offscreen", {"/s"}},
        {"wayland", {"/p", "123"}},
        {"minimal", {"/c"}},
        {"", {"/s", "-platform", "offscreen"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(("QT_QPA_PLATFORM=" + c.Platform + " " + c.Args.join(' ')).toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.insert("WAYLAND_DISPLAY", "wayland-0");
        env.remove("QT_QPA_PLATFORM");
        if (!c.Platform.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", c.Platform);
        }
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TUMBRA_PROGRAM), c.Args);
        ASSERT_TRUE(program.waitForStarted(30000)) << TUMBRA_PROGRAM;
        if (!program.waitForFinished(30000)) {
            ADD_FAILURE() << "still running";
            program.kill();
            program.waitForFinished();
            continue;
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(err,
                  "Tumbra.scr: Cannot open a window: no X display is set (DISPLAY is empty)\n");
    }
}

}  // namespace
