#include "ScreenCovers.h"

#include "HostWindow.h"
#include "WindowHints.h"
#include "X11.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>

namespace {

void Tell(const std::function<void()>& what) {
    if (what) {
        what();
    }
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
    Sync();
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
