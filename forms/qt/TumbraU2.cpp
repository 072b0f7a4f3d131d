#include "TumbraU2.h"

#include <QTimer>

#include <cstdint>
#include <exception>

#include "clock/Convert.h"
#include "platform/x11/WindowHints.h"

namespace {

// The designed client area: the window's size while it has no host.
constexpr int kDesignedWidth = 193;
constexpr int kDesignedHeight = 144;

}  // namespace

TForm2::TForm2(TApplication& app) : TClockForm(app, "Form2", Qt::Window | Qt::FramelessWindowHint) {
    // A window of its own starts at the screen's top-left corner; inside a host it moves to the
    // host's.
    Panel1->setGeometry(0, 0, kDesignedWidth, kDesignedHeight);

    // The window may be destroyed by another client at any moment, with its host or alone.
    WatchWindow();

    FApp.Guard([this] { FormCreate(); });
    Timer1->start();
}

TForm2::~TForm2() {
    Timer1->stop();
    FApp.Guard([this] { FormDestroy(); });
    // The window goes before the host's stand-in, whose child it is.
    FWindow.reset();
    Panel1.reset();
    FHost.reset();
}

void TForm2::Show() {
    Panel1->show();
    FApp.Guard([this] { FormShow(); });
}

void TForm2::Close() {
    // No frame is drawn after the close: the host's window may already be gone.
    Timer1->stop();
    FApp.CloseMainForm();
}

void TForm2::FormCreate() {
    // An engine that cannot be made (its settings cannot be read) is reported once the host is
    // watched and holds the window, so that the host's end also ends a preview showing the box,
    // and no window of its own is left at the screen's corner.
    std::exception_ptr engineError;
    try {
        FClock = std::make_unique<TTumbra>(Panel1.get(), FApp.Platform());
        // The hosts that give the clock a window over each monitor (XScreenSaver) run it here:
        // it moves against burn-in as the full-screen clock does.
        FClock->SetScreenCare(FApp.Platform().Keys->ReadSwitch(kSwitchGroup, kScreenCareSwitch));
    } catch (...) {
        engineError = std::current_exception();
    }
    try {
        AttachToHost();
    } catch (...) {
        if (engineError) {
            FApp.Guard([&engineError] { std::rethrow_exception(engineError); });
        }
        throw;
    }
    if (engineError) {
        std::rethrow_exception(engineError);
    }
}

void TForm2::AttachToHost() {
    const std::vector<std::string>& args = FApp.Arguments();
    const std::string text = args.size() > 1 ? args[1] : std::string();
    const auto id = static_cast<std::uint32_t>(StrToInt(text));

    // A number that names no window (or a pixmap) is refused like text that is no number: the
    // reparent would fail and leave the window on its own anyway.
    const Exception noWindow("'" + text + "' is not the id of a window");
    int width = 0;
    int height = 0;
    if (!THostWindow::OuterSize(id, width, height)) {
        throw noWindow;
    }
    auto host = std::make_unique<THostWindow>(id, [this](const TMessage& m) { PreviewWndProc(m); });
    if (!host->Watch()) {
        throw noWindow;
    }
    // From here on the host's end closes the form, whether or not the window can live in it.
    FHost = std::move(host);
    const std::string reason =
        THostWindow::CannotHoldChild(id, static_cast<std::uint32_t>(Panel1->winId()));
    if (!reason.empty()) {
        throw Exception("'" + text + "' cannot hold the preview: " + reason);
    }
    FHost->Embed(*Panel1);
    PreviewWndProc(TMessage{TMessage::HostResized, width, height});
}

void TForm2::FormDestroy() {
    FClock.reset();
}

void TForm2::FormShow() {
    if (!FHost || !FHost->Embedded()) {
        KeepOffTaskBar(Panel1.get());
    }
}

void TForm2::PreviewWndProc(const TMessage& message) {
    switch (message.Msg) {
        case TMessage::CloseRequest:
        case TMessage::HostDestroyed:
            Close();
            break;
        case TMessage::HostResized: {
            // A window that could not become the host's child keeps its own size.
            if (!FHost || !FHost->Embedded()) {
                break;
            }
            // In device pixels, as the host measures: the toolkit's logical size is rounded.
            Panel1->SetDeviceGeometry(QRect(0, 0, message.Width, message.Height));
            break;
        }
    }
}
