#include "ScreenCovers.h"

#include "platform/x11/DeviceGeometry.h"
#include "platform/x11/WindowHints.h"
#include "platform/x11/WindowWatch.h"
#include "platform/x11/X11.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace {

void Tell(const std::function<void()>& what) {
    if (what) {
        what();
    }
}

// Every device pixel of the monitor, at any scale: the X window itself takes the monitor's device
// rectangle where RandR tells it (the toolkit rounds a monitor's size to its own scaled units and
// misses some moves of a monitor). False when RandR does not.
bool FitDevice(QWindow& window, const QScreen& screen) {
    QRect device;
    if (!X11::MonitorRect(screen, device)) {
        return false;
    }
    const auto id = static_cast<X11::TWindowId>(window.winId());
    QRect now;
    if (!X11::WindowGeometry(id, now) || now != device) {
        X11::SetWindowGeometry(id, device);
    }
    return true;
}

constexpr int kAskAgainMs = 50;

// No X server: the toolkit speaks to a Wayland compositor.
bool OnWayland() {
    return X11::Connection() == nullptr && QGuiApplication::platformName() == "wayland";
}

// Full screen on the given output, asked by name.
void AskFullScreen(QWindow& window, QScreen* output) {
    if (output != nullptr && window.screen() != output) {
        window.setScreen(output);
    }
    window.showFullScreen();
}

}  // namespace

void KeepFullScreen(QWindow& window, std::function<QScreen*()> output) {
    if (!OnWayland()) {
        return;
    }
    QObject::connect(
        &window, &QWindow::windowStateChanged, &window,
        [&window, output = std::move(output)](Qt::WindowState state) {
            if (state == Qt::WindowFullScreen || !window.isVisible()) {
                return;
            }
            // After the toolkit has taken the compositor's word in, and a moment
            // later: two windows that each ask for one output would otherwise take
            // it from each other as fast as the compositor answers.
            QTimer::singleShot(kAskAgainMs, &window, [&window, output] {
                if (window.isVisible() && window.windowState() != Qt::WindowFullScreen) {
                    AskFullScreen(window, output());
                }
            });
        });
}

TCoverWindow::TCoverWindow(QScreen* screen, const TCoverInput& input)
    : FScreen(screen), FInput(input) {
    setTitle("Tumbra cover");
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setCursor(QCursor(Qt::BlankCursor));
    setScreen(screen);
    create();
    // A background of its own: the server paints every exposed part black, so the program
    // never has to draw, nor wake up, for this window. (The toolkit makes its windows without
    // one, which would let whatever was below show through until a paint.)
    if (xcb_connection_t* c = X11::Connection()) {
        const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const std::uint32_t black = root != nullptr ? root->black_pixel : 0;
        xcb_change_window_attributes(c, static_cast<xcb_window_t>(winId()), XCB_CW_BACK_PIXEL,
                                     &black);
        xcb_flush(c);
    }
    // Another client may destroy the window: the monitor would show the desktop, so the saver
    // ends, as it does when its own window goes.
    FWatch = std::make_unique<TWindowWatch>([this] { Tell(FInput.Gone); });
    FWatch->Watch(*this);
    KeepFullScreen(*this, [this] { return FScreen; });
}

TCoverWindow::~TCoverWindow() = default;

void ShowOverMonitor(QWindow& window, QScreen* screen) {
    if (OnWayland()) {
        // The compositor gives a full-screen window its output's whole size.
        AskFullScreen(window, screen);
        return;
    }
    FitOverMonitor(window, screen);
    KeepOffTaskBar(&window);
    window.showFullScreen();
    // The task-bar hint once more, for a window manager that reads it only after the map.
    KeepOffTaskBar(&window);
}

void FitOverMonitor(QWindow& window, QScreen* screen) {
    if (OnWayland()) {
        if (window.isVisible() && window.windowState() != Qt::WindowFullScreen) {
            AskFullScreen(window, screen);
        }
        return;
    }
    if (FitDevice(window, *screen)) {
        return;
    }
    const QRect rect = screen->geometry();
    if (!rect.isEmpty() && window.geometry() != rect) {
        window.setGeometry(rect);
    }
}

void TCoverWindow::Cover() {
    ShowOverMonitor(*this, FScreen);
}

void TCoverWindow::Fit() {
    FitOverMonitor(*this, FScreen);
}

void TCoverWindow::keyPressEvent(QKeyEvent* event) {
    event->accept();
    Tell(FInput.KeyDown);
}

void TCoverWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    Tell(FInput.MouseDown);
}

void TCoverWindow::wheelEvent(QWheelEvent* event) {
    event->accept();
    Tell(FInput.MouseDown);
}

void TCoverWindow::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    Tell(FInput.MouseMove);
}

void TCoverWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    Tell(FInput.Gone);
}

void TCoverWindow::exposeEvent(QExposeEvent* event) {
    QWindow::exposeEvent(event);
    PaintBlack();
}

void TCoverWindow::resizeEvent(QResizeEvent* event) {
    QWindow::resizeEvent(event);
    PaintBlack();
}

void TCoverWindow::PaintBlack() {
    // On X11 the server fills the window with its black background.
    if (X11::Connection() != nullptr || !isExposed()) {
        return;
    }
    if (!FBacking) {
        FBacking = std::make_unique<QBackingStore>(this);
    }
    const QRect rect(QPoint(), size());
    FBacking->resize(size());
    FBacking->beginPaint(rect);
    QPainter painter(FBacking->paintDevice());
    painter.fillRect(rect, Qt::black);
    painter.end();
    FBacking->endPaint();
    FBacking->flush(rect);
}

TScreenCovers::TScreenCovers(QWindow& saver, TCoverInput input, TMonitorWindowMaker maker)
    : FSaver(saver), FInput(std::move(input)), FMaker(std::move(maker)) {}

TScreenCovers::~TScreenCovers() {
    if (FFilterInstalled && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    for (const auto& connection : FScreenWatch) {
        disconnect(connection);
    }
}

void TScreenCovers::Show() {
    if (FShown) {
        return;
    }
    FShown = true;
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this] { Sync(); });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { Sync(); });
    connect(&FSaver, &QWindow::screenChanged, this, [this] { Sync(); });
    // The toolkit already asks RandR for its changes; the covers look at them too.
    xcb_connection_t* c = X11::Connection();
    if (c != nullptr && X11::HasRandr(c)) {
        FRandrEvent = xcb_get_extension_data(c, &xcb_randr_id)->first_event;
        QCoreApplication::instance()->installNativeEventFilter(this);
        FFilterInstalled = true;
    }
    Sync();
}

bool TScreenCovers::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || FRandrEvent == 0) {
        return false;
    }
    const int type = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7F;
    if ((type == FRandrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
         type == FRandrEvent + XCB_RANDR_NOTIFY) &&
        !FSyncPending) {
        // After the toolkit has taken the change in too.
        FSyncPending = true;
        QTimer::singleShot(0, this, [this] {
            FSyncPending = false;
            Sync();
        });
    }
    return false;
}

bool TScreenCovers::NeedsCover(const QScreen* screen) const {
    const QScreen* saver = FSaver.screen();
    if (saver == nullptr) {
        return true;
    }
    return screen != saver && !saver->geometry().contains(screen->geometry());
}

TScreenCovers::THold::~THold() {
    if (--FCovers.FHolds == 0 && FCovers.FSyncHeld) {
        FCovers.FSyncHeld = false;
        FCovers.Sync();
    }
}

void TScreenCovers::Sync() {
    if (FHolds > 0) {
        FSyncHeld = true;
        return;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A removed screen is no longer listed when its removal is told; its cover goes with it.
    std::erase_if(FCovers, [&](const std::unique_ptr<TMonitorWindow>& cover) {
        return !screens.contains(cover->Monitor()) || !NeedsCover(cover->Monitor());
    });
    bool added = false;
    for (QScreen* screen : screens) {
        if (!NeedsCover(screen)) {
            continue;
        }
        const auto cover = std::find_if(FCovers.begin(), FCovers.end(),
                                        [screen](const auto& c) { return c->Monitor() == screen; });
        if (cover != FCovers.end()) {
            (*cover)->Fit();
        } else {
            FCovers.push_back(FMaker ? FMaker(screen, FInput)
                                     : std::make_unique<TCoverWindow>(screen, FInput));
            FCovers.back()->Cover();
            added = true;
        }
    }
    // The toolkit misses some moves of a monitor: the saver's window, too, takes its monitor's
    // place from RandR once it shows.
    if (FSaver.isVisible() && FSaver.screen() != nullptr) {
        FitDevice(FSaver, *FSaver.screen());
    }
    // A monitor that overlaps the saver's in part: the clock stays in front of the new cover.
    if (added && FSaver.isVisible()) {
        FSaver.raise();
    }
    // Any monitor's move or resize may change which monitors need a cover, and where.
    for (const auto& connection : FScreenWatch) {
        disconnect(connection);
    }
    FScreenWatch.clear();
    for (QScreen* screen : screens) {
        FScreenWatch.push_back(
            connect(screen, &QScreen::geometryChanged, this, [this] { Sync(); }));
    }
}
