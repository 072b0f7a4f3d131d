#include "MonitorClock.h"

#include <QCursor>
#include <QEvent>

#include <limits>

namespace {

void Tell(const std::function<void()>& what) {
    if (what) {
        what();
    }
}

}  // namespace

TMonitorClock::TMonitorClock(QScreen* screen, const TCoverInput& input, TPlatform& platform,
                             std::function<void()> wake)
    : FScreen(screen), FInput(input), FWake(std::move(wake)) {
    FPanel = std::make_unique<TGLWindowPanel>();
    TGLWindowPanel* panel = FPanel.get();
    panel->setTitle("Tumbra clock");
    panel->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel->setCursor(QCursor(Qt::BlankCursor));
    panel->setScreen(screen);
    panel->create();

    QObject::connect(panel, &TGLWindowPanel::KeyDown, this, [this] { Tell(FInput.KeyDown); });
    QObject::connect(panel, &TGLWindowPanel::MouseDown, this, [this] { Tell(FInput.MouseDown); });
    QObject::connect(panel, &TGLWindowPanel::WheelTurned, this, [this] { Tell(FInput.MouseDown); });
    QObject::connect(panel, &TGLWindowPanel::MouseMove, this, [this] { Tell(FInput.MouseMove); });
    QObject::connect(panel, &TGLWindowPanel::CloseRequested, this, [this] { Tell(FInput.Gone); });
    QObject::connect(panel, &TGLWindowPanel::Resized, this, [this] {
        if (FClock) {
            FClock->Resize();
        }
        Tell(FWake);
    });
    panel->installEventFilter(this);

    FWatch = std::make_unique<TWindowWatch>([this] { Tell(FInput.Gone); });
    FWatch->Watch(*panel);
    KeepFullScreen(*panel, [this] { return FScreen; });

    FClock = std::make_unique<TTumbra>(panel, platform, TFirstTick::OfEngine);
    // Care for the screen moves every monitor's clock, as it does the saver's.
    FClock->SetScreenCare(platform.Keys->ReadSwitch(kSwitchGroup, kScreenCareSwitch));
}

TMonitorClock::~TMonitorClock() {
    FPanel->removeEventFilter(this);
    FClock.reset();
}

void TMonitorClock::Cover() {
    ShowOverMonitor(*FPanel, FScreen);
}

void TMonitorClock::Fit() {
    FitOverMonitor(*FPanel, FScreen);
}

int TMonitorClock::Tick() {
    // A window destroyed by another client gets no GL call; the saver is ending.
    if (FWatch->Gone()) {
        return std::numeric_limits<int>::max();
    }
    FClock->Render();
    return FClock->NextTickDelay();
}

bool TMonitorClock::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (event->type() == QEvent::Expose) {
        // What the window shows is lost: the clock draws it again at once, also while it sleeps.
        Tell(FWake);
    }
    return false;
}
