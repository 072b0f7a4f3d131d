#include "ScreenCovers.h"

#include "HostWindow.h"
#include "WindowHints.h"
#include "X11.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace {

void Tell(const std::function<void()>& what) {
    if (what) {
        what();
    }
}

// The monitor's rectangle in device pixels, from RandR's list of monitors, which the toolkit names
// its screens after. The toolkit keeps a monitor's top-left corner in device pixels but rounds its
// size to its own scaled units, so at a fractional scale a window of that size leaves a line of
// the monitor bare; and it misses some moves of a monitor. False when RandR names no such monitor.
// Whether the server has RandR: xcb closes the connection on a request of an extension the
// server lacks.
bool HasRandr(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    return randr != nullptr && randr->present != 0;
}

bool DeviceRect(const QScreen& screen, QRect& rect) {
    xcb_connection_t* c = X11::Connection();
    if (c == nullptr || !HasRandr(c)) {
        return false;
    }
    const auto reply = X11::Own(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, X11::FirstRoot(c), 1), nullptr));
    if (reply == nullptr) {
        return false;
    }
    const xcb_atom_t name = X11::Atom(c, screen.name().toUtf8().constData());
    const QRect logical = screen.geometry();
    bool found = false;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem != 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& m = *it.data;
        const bool named = name != XCB_ATOM_NONE && m.name == name;
        if (named || (!found && m.x == logical.x() && m.y == logical.y())) {
            rect = QRect(m.x, m.y, m.width, m.height);
            found = true;
            if (named) {
                break;
            }
        }
    }
    return found;
}

// Every device pixel of the monitor, at any scale: the X window itself takes the monitor's device
// rectangle where RandR tells it. False when RandR does not.
bool FitDevice(QWindow& window, const QScreen& screen) {
    QRect device;
    xcb_connection_t* c = X11::Connection();
    if (c == nullptr || !DeviceRect(screen, device) || device.isEmpty()) {
        return false;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto now = X11::Own(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (now != nullptr && now->x == device.x() && now->y == device.y() &&
        now->width == device.width() && now->height == device.height()) {
        return true;
    }
    const std::uint32_t values[] = {
        static_cast<std::uint32_t>(device.x()), static_cast<std::uint32_t>(device.y()),
        static_cast<std::uint32_t>(device.width()), static_cast<std::uint32_t>(device.height())};
    xcb_configure_window(c, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(c);
    return true;
}

}  // namespace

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
}

TCoverWindow::~TCoverWindow() = default;

void TCoverWindow::Cover() {
    Fit();
    KeepOffTaskBar(this);
    showFullScreen();
    // The task-bar hint once more, for a window manager that reads it only after the map.
    KeepOffTaskBar(this);
}

void TCoverWindow::Fit() {
    if (FitDevice(*this, *FScreen)) {
        return;
    }
    const QRect rect = FScreen->geometry();
    if (!rect.isEmpty() && geometry() != rect) {
        setGeometry(rect);
    }
}

void TCoverWindow::keyPressEvent(QKeyEvent* event) {
    event->accept();
    Tell(FInput.KeyDown);
}

void TCoverWindow::mousePressEvent(QMouseEvent* event) {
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

TScreenCovers::TScreenCovers(QWindow& saver, TCoverInput input)
    : FSaver(saver), FInput(std::move(input)) {}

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
    if (c != nullptr && HasRandr(c)) {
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

void TScreenCovers::Sync() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A removed screen is no longer listed when its removal is told; its cover goes with it.
    std::erase_if(FCovers, [&](const std::unique_ptr<TCoverWindow>& cover) {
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
            FCovers.push_back(std::make_unique<TCoverWindow>(screen, FInput));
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
