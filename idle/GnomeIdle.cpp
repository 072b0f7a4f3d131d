#include "GnomeIdle.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>

#include <cstdio>

namespace {

const char* const kService = "org.gnome.Mutter.IdleMonitor";
const char* const kPath = "/org/gnome/Mutter/IdleMonitor/Core";
const char* const kInterface = "org.gnome.Mutter.IdleMonitor";

}  // namespace

TGnomeIdle::TGnomeIdle() = default;

TGnomeIdle::~TGnomeIdle() = default;

bool TGnomeIdle::Watch(unsigned timeoutMs, std::function<void()> idle,
                       std::function<void()> active) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    // Whether the monitor is there, without starting one, within the bound.
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
    hasOwner << QString::fromLatin1(kService);
    const QDBusReply<bool> owned = bus.call(hasOwner, QDBus::Block, kAnswerMs);
    if (!owned.isValid() || !owned.value()) {
        return false;
    }
    FIdle = std::move(idle);
    FActive = std::move(active);
    FMonitor = std::make_unique<QDBusInterface>(kService, kPath, kInterface, bus);
    FMonitor->setTimeout(kAnswerMs);
    bus.connect(kService, kPath, kInterface, "WatchFired", this, SLOT(WatchFired(uint)));
    // The one call the launcher waits for (it decides whether this source is offered); bounded,
    // and a signal meanwhile ends the program at once.
    const QDBusReply<uint> reply =
        FMonitor->call("AddIdleWatch", static_cast<qulonglong>(timeoutMs));
    if (!reply.isValid()) {
        std::fprintf(stderr, "tumbra-idle: %s does not answer: %s\n", kService,
                     reply.error().message().toLocal8Bit().constData());
        FMonitor.reset();
        return false;
    }
    FIdleWatch = reply.value();
    return true;
}

void TGnomeIdle::WatchFired(uint id) {
    if (id == FIdleWatch && FIdleWatch != 0) {
        // Asked for without waiting: a monitor that stops answering never holds the event loop.
        auto* watcher =
            new QDBusPendingCallWatcher(FMonitor->asyncCall("AddUserActiveWatch"), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* call) {
                    call->deleteLater();
                    const QDBusPendingReply<uint> reply = *call;
                    if (reply.isError()) {
                        std::fprintf(stderr,
                                     "tumbra-idle: %s does not answer: %s; the saver ends on "
                                     "its own input only\n",
                                     kService, reply.error().message().toLocal8Bit().constData());
                        FActiveWatch = 0;
                        return;
                    }
                    FActiveWatch = reply.value();
                });
        FIdle();
    } else if (id == FActiveWatch && FActiveWatch != 0) {
        // A user-active watch fires once and is gone.
        FActiveWatch = 0;
        FActive();
    }
}
