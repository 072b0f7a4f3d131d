#include "TumbraU1.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "platform/x11/DeviceGeometry.h"
#include "platform/x11/WindowHints.h"
#include "platform/x11/X11.h"

namespace {

// Calls its handler once, at the first expose event of the window it watches, from the event
// loop rather than from inside the expose.
class TFirstExpose final : public QObject {
  public:
    TFirstExpose(QWindow& window, std::function<void()> handler)
        : QObject(&window), FHandler(std::move(handler)) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, FHandler);
        }
        return false;
    }

  private:
    std::function<void()> FHandler;
};

}  // namespace

TForm1::TForm1(TApplication& app)
    : TClockForm(app, "Form1", Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Every move counts towards the close, so moves that arrive together must not be merged.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);

    Panel1->setCursor(QCursor(Qt::BlankCursor));

    TGLWindowPanel* panel = Panel1.get();
    QObject::connect(panel, &TGLWindowPanel::KeyDown, panel,
                     FApp.Handler(this, &TForm1::FormKeyDown));
    QObject::connect(panel, &TGLWindowPanel::MouseDown, panel,
                     FApp.Handler(this, &TForm1::Panel1MouseDown));
    // A wheel turn is a button too.
    QObject::connect(panel, &TGLWindowPanel::WheelTurned, panel,
                     FApp.Handler(this, &TForm1::Panel1MouseDown));
    QObject::connect(panel, &TGLWindowPanel::MouseMove, panel,
                     FApp.Handler(this, &TForm1::Panel1MouseMove));
    // The window covers the screen it is on, whatever that screen becomes.
    QObject::connect(panel, &QWindow::screenChanged, panel, [this](QScreen* screen) {
        FollowScreen(screen);
        FitScreen();
    });

    // On Wayland the clock, too, stays full screen on its own output, asked by name.
    KeepFullScreen(*Panel1, [this] { return Panel1->screen(); });

    // Another client may destroy the window (a window manager's kill): the program then ends.
    WatchWindow();
    FEveryMonitor = FApp.Platform().Keys->ReadSwitch(kSwitchGroup, kMonitorsSwitch);
    TMonitorWindowMaker maker;
    if (FEveryMonitor) {
        maker = [this](QScreen* screen, const TCoverInput& input) {
            return MakeMonitorWindow(screen, input);
        };
    }
    FCovers = std::make_unique<TScreenCovers>(
        *Panel1,
        TCoverInput{FApp.Handler(this, &TForm1::FormKeyDown),
                    FApp.Handler(this, &TForm1::Panel1MouseDown),
                    FApp.Handler(this, &TForm1::Panel1MouseMove), [this] { Close(); }},
        std::move(maker));

    FApp.Guard([this] { FormCreate(); });
    Timer1->start();
    // The first tick, which sets up the surface and shows a cleared frame, comes as soon as the
    // window is on the screen rather than a whole interval after the form was made; the timer
    // starts again with it, so the clock's first frame is still the next tick, 40 ms later.
    new TFirstExpose(*Panel1, [this] {
        if (!FApp.Platform().GLInitDone) {
            Timer1->start();
            FApp.Guard([this] { Timer1Timer(); });
        }
    });
}

TForm1::~TForm1() {
    Timer1->stop();
    FGrab.Release();
    FWindow.reset();
    FApp.Guard([this] { FormDestroy(); });
}

void TForm1::Show() {
    // Without a window manager a full-screen request alone leaves the window at its default
    // size, so it takes the screen's geometry first.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        Panel1->setScreen(screen);
    }
    FollowScreen(Panel1->screen());
    FitScreen();
    KeepOffTaskBar(Panel1.get());
    // The covers come up with the clock: asked for first, they show in the same frame as it.
    FCovers->Show();
    Panel1->showFullScreen();
    Panel1->requestActivate();
    // Keys and the mouse reach the clock even when another program's window takes the focus.
    FGrab.Grab(*Panel1);
    FApp.Guard([this] { FormShow(); });
}

void TForm1::Close() {
    FGrab.Release();
    FApp.CloseMainForm();
}

void TForm1::FollowScreen(QScreen* screen) {
    QObject::disconnect(FScreenGeometry);
    if (screen != nullptr) {
        FScreenGeometry = QObject::connect(screen, &QScreen::geometryChanged, Panel1.get(),
                                           [this] { FitScreen(); });
    }
}

void TForm1::FitScreen() {
    // A Wayland compositor gives the full-screen window its output's size; a geometry of ours
    // could only name a neighbour's place while the outputs move.
    if (X11::Connection() == nullptr && QGuiApplication::platformName() == "wayland") {
        return;
    }
    // Every device pixel of the monitor, at any scale: the toolkit's logical geometry is rounded.
    QScreen* screen = Panel1->screen();
    QRect rect;
    if (screen == nullptr || !X11::MonitorRect(*screen, rect)) {
        const QRect logical = screen != nullptr ? screen->geometry() : QRect();
        const qreal ratio = Panel1->devicePixelRatio();
        rect = QRect(logical.topLeft(), logical.size() * ratio);
    }
    if (rect.isEmpty()) {
        // No output of the screen is on (RandR): the toolkit's stand-in screen has no size, so
        // the window takes the X screen's whole size.
        int width = 0;
        int height = 0;
        if (X11::ScreenSize(static_cast<X11::TWindowId>(Panel1->winId()), width, height)) {
            rect = QRect(0, 0, width, height);
        }
    }
    if (!rect.isEmpty()) {
        Panel1->SetDeviceGeometry(rect);
    }
}

std::unique_ptr<TMonitorWindow> TForm1::MakeMonitorWindow(QScreen* screen,
                                                          const TCoverInput& input) {
    // Without a clock of the saver's own (its settings could not be read) the others are black.
    if (FClock) {
        try {
            return std::make_unique<TMonitorClock>(screen, input, FApp.Platform(),
                                                   [this] { WakeTimer1(); });
        } catch (const Exception&) {
            // The settings file, read well a moment ago, is locked by a save just now: this
            // monitor stays black rather than showing the same failure once more.
        }
    }
    return std::make_unique<TCoverWindow>(screen, input);
}

int TForm1::TickBeside() {
    int delay = TClockForm::TickBeside();
    // A clock that cannot set up its surface says so in a message box, whose loop may see a
    // monitor come or go: no window is made or deleted until every clock has ticked.
    const TScreenCovers::THold hold(*FCovers);
    for (const auto& window : FCovers->Covers()) {
        if (auto* clock = dynamic_cast<TMonitorClock*>(window.get())) {
            delay = std::min(delay, clock->Tick());
        }
    }
    return delay;
}

void TForm1::FormCreate() {
    FScreenSaver.SetRunning(true);
    FClock = std::make_unique<TTumbra>(Panel1.get(), FApp.Platform());
    // The clock moves against burn-in when the user switched it on (the other monitors' clocks
    // read the same switch).
    FClock->SetScreenCare(FApp.Platform().Keys->ReadSwitch(kSwitchGroup, kScreenCareSwitch));
}

void TForm1::FormDestroy() {
    FClock.reset();
    FScreenSaver.SetRunning(false);
}

void TForm1::FormKeyDown() {
    Close();
}

void TForm1::FormShow() {
    // The task-bar hint was given before the window was mapped; a window manager that maps
    // first and reads later gets the request once more.
    KeepOffTaskBar(Panel1.get());
}

void TForm1::Panel1MouseDown() {
    Close();
}

void TForm1::Panel1MouseMove() {
    ++MoveCount;
    if (MoveCount > 10) {
        Close();
    }
}
