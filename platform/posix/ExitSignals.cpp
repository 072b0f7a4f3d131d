#include "ExitSignals.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace ExitSignals {
namespace {

constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// Read end, write end.
int Pipe[2] = {-1, -1};
volatile std::sig_atomic_t Signalled = 0;
volatile std::sig_atomic_t AtOnce = 1;
int GraceMs = 0;
std::atomic<pid_t> Child{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "read in a signal handler");

void EndNow(int) {
    const pid_t child = Child.load();
    if (child > 0) {
        ::kill(child, SIGKILL);
    }
    _exit(0);
}

void OnSignal(int signal) {
    if (AtOnce != 0) {
        EndNow(signal);
    }
    const int saved = errno;
    if (Signalled == 0) {
        Signalled = 1;
        // The watchdog: the normal close has this long.
        itimerval timer{};
        timer.it_value.tv_sec = GraceMs / 1000;
        timer.it_value.tv_usec = (GraceMs % 1000) * 1000;
        ::setitimer(ITIMER_REAL, &timer, nullptr);
    }
    const char byte = 1;
    // A full pipe already holds a request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t n = ::write(Pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void Catch(int graceMs) {
    if (Pipe[0] != -1) {
        return;
    }
    if (::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without a pipe the signals still end the process, with 0, at once.
        Pipe[0] = Pipe[1] = -2;
    }
    GraceMs = graceMs > 0 ? graceMs : 1;
    struct sigaction end = {};
    end.sa_handler = Pipe[0] >= 0 ? &OnSignal : &EndNow;
    sigemptyset(&end.sa_mask);
    end.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        sigaddset(&end.sa_mask, signal);
    }
    for (const int signal : kSignals) {
        ::sigaction(signal, &end, nullptr);
    }
    struct sigaction alarm = {};
    alarm.sa_handler = &EndNow;
    sigemptyset(&alarm.sa_mask);
    ::sigaction(SIGALRM, &alarm, nullptr);
    // A launcher may have started this process with the signals blocked.
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals) {
        sigaddset(&set, signal);
    }
    sigaddset(&set, SIGALRM);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void Graceful() {
    AtOnce = 0;
}

bool Taken() {
    return Signalled != 0;
}

int Descriptor() {
    return Pipe[0];
}

void Drain() {
    if (Pipe[0] < 0) {
        return;
    }
    char buffer[64];
    while (::read(Pipe[0], buffer, sizeof buffer) > 0) {
    }
}

void KillWithProcess(pid_t child) {
    Child.store(child);
}

}  // namespace ExitSignals
