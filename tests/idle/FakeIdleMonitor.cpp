// A stand-in for GNOME Mutter's IdleMonitor on a private session bus, for tumbra-idle's GNOME
// path. It tells on stdout of the watches it is asked for ("idle-watch ID MILLISECONDS",
// "active-watch ID") and fires them when a line on stdin asks ("idle" fires every idle watch,
// "active" the pending user-active watches, once, as Mutter does); "silent" makes it take every
// later call and never answer, as a hung monitor does.
// Usage: tumbra_fake_idle_monitor   (DBUS_SESSION_BUS_ADDRESS names the bus)

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

class TFakeIdleMonitor final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

  public:
    void Fire(const std::string& what) {
        if (what == "silent") {
            FSilent = true;
        } else if (what == "idle") {
            for (uint id : FIdleWatches) {
                emit WatchFired(id);
            }
        } else if (what == "active") {
            const std::vector<uint> pending = std::move(FActiveWatches);
            FActiveWatches.clear();
            for (uint id : pending) {
                emit WatchFired(id);
            }
        }
    }

  public slots:
    uint AddIdleWatch(qulonglong interval) {
        if (Held("idle-watch")) {
            return 0;
        }
        FIdleWatches.push_back(++FLastId);
        std::printf("idle-watch %u %llu\n", FLastId, interval);
        std::fflush(stdout);
        return FLastId;
    }
    uint AddUserActiveWatch() {
        if (Held("active-watch")) {
            return 0;
        }
        FActiveWatches.push_back(++FLastId);
        std::printf("active-watch %u\n", FLastId);
        std::fflush(stdout);
        return FLastId;
    }
    void RemoveWatch(uint id) {
        std::erase(FIdleWatches, id);
        std::erase(FActiveWatches, id);
    }
    qulonglong GetIdletime() { return 0; }

  signals:
    void WatchFired(uint id);

  private:
    // Silent: the call is kept, never answered, and told of ("held WHAT").
    bool Held(const char* what) {
        if (!FSilent) {
            return false;
        }
        setDelayedReply(true);
        FHeld.push_back(message());
        std::printf("held %s\n", what);
        std::fflush(stdout);
        return true;
    }

    bool FSilent = false;
    std::vector<QDBusMessage> FHeld;
    uint FLastId = 0;
    std::vector<uint> FIdleWatches;
    std::vector<uint> FActiveWatches;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TFakeIdleMonitor monitor;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/org/gnome/Mutter/IdleMonitor/Core", &monitor,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService("org.gnome.Mutter.IdleMonitor")) {
        std::fprintf(stderr, "cannot serve on the session bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string line;
    QObject::connect(&input, &QSocketNotifier::activated, &monitor, [&] {
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) != 1) {
            QCoreApplication::quit();
            return;
        }
        if (c != '\n') {
            line += c;
            return;
        }
        monitor.Fire(line);
        line.clear();
    });
    return QCoreApplication::exec();
}

#include "FakeIdleMonitor.moc"
