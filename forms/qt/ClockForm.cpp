#include "ClockForm.h"

#include <QTimer>

#include "clock/Face.h"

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
}

TClockForm::~TClockForm() = default;

void TClockForm::WatchWindow() {
    FWindow = std::make_unique<TWindowWatch>([this] { Close(); });
    FWindow->Watch(*Panel1);
}

void TClockForm::FormResize() {
    if (FClock) {
        FClock->Resize();
    }
}

void TClockForm::Timer1Timer() {
    // A window destroyed by another client has closed the form; no GL call is made on it.
    if (FWindow->Gone()) {
        return;
    }
    if (FClock) {
        FClock->Render();
    }
}
