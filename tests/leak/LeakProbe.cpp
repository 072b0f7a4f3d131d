// Leaks on purpose, from inside the toolkit's event loop as the program's own handlers would:
// the sanitizer build's leak check must report it even with the suppressions of the system
// libraries in force, which would otherwise hide every leak of ours made under a Qt frame.

#include <QCoreApplication>
#include <QTimer>

#include <cstring>

namespace {

struct TLeaked {
    char Bytes[96];
};

TLeaked* volatile Sink = nullptr;

__attribute__((noinline)) void LeakFromTimer() {
    Sink = new TLeaked;
    std::memset(Sink->Bytes, 1, sizeof Sink->Bytes);
    Sink = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, &app, [] {
        LeakFromTimer();
        QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}
