#include "ClockForm.h"

#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

#include "clock/Face.h"

namespace {

// Calls its handler at every expose event of the window it watches, before the window takes
// the event in.
class TExposeWatch final : public QObject {
  public:
    TExposeWatch(QWindow& window, std::function<void()> handler)
        : QObject(&window), FHandler(std::move(handler)) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            FHandler();
        }
        return false;
    }

  private:
    std::function<void()> FHandler;
};

}  // namespace

TClockForm::TClockForm(TApplication& app, const char* caption, Qt::WindowFlags flags) : FApp(app) {
    Panel1 = std::make_unique<TGLWindowPanel>();
    Panel1->setTitle(caption);
    Panel1->setFlags(flags);

    Timer1 = std::make_unique<QTimer>();
    Timer1->setInterval(kTickMs);
    Timer1->setTimerType(Qt::PreciseTimer);

    TGLWindowPanel* panel = Panel1.get();
    QObject::connect(panel, &TGLWindowPanel::Resized, panel,
                     FApp.Handler(this, &TClockForm::FormResize));
    QObject::connect(panel, &TGLWindowPanel::CloseRequested, panel, [this] { Close(); });
    QObject::connect(Timer1.get(), &QTimer::timeout, Timer1.get(),
                     FApp.Handler(this, &TClockForm::Timer1Timer));
    // The window's content is lost: the clock draws it again at once, also while it sleeps.
    new TExposeWatch(*panel, [this] { WakeTimer1(); });
}

TClockForm::~TClockForm() = default;

void TClockForm::WatchWindow() {
    FWindow = std::make_unique<TWindowWatch>([this] { Close(); });
    FWindow->Watch(*Panel1);
}

void TClockForm::FormResize() {
    if (FClock) {
        FClock->Resize();
        WakeTimer1();
    }
}

void TClockForm::Timer1Timer() {
    // After a sleep, or a wake at once, the ticks start again from this one, before it draws, so
    // that a turn's frames come kTickMs apart however long a frame takes; while they do, the
    // timer repeats on its own.
    if (Timer1->isActive() && Timer1->interval() != kTickMs) {
        Timer1->start(kTickMs);
    }
    // A window destroyed by another client has closed the form; no GL call is made on it.
    if (FWindow->Gone()) {
        return;
    }
    if (FClock) {
        FClock->Render();
        const int delay = std::min(FClock->NextTickDelay(), TickBeside());
        if (Timer1->isActive() && delay != kTickMs) {
            Timer1->start(delay);
        }
    }
}

int TClockForm::TickBeside() {
    return std::numeric_limits<int>::max();
}

void TClockForm::WakeTimer1() {
    if (Timer1->isActive() && Timer1->interval() > kTickMs) {
        Timer1->start(0);
    }
}
