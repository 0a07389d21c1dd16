/*
 * Turns SIGTERM and SIGINT into a callback on the event loop: the handler arms the quit watchdog
 * and writes a byte to a pipe whose read end a QSocketNotifier watches.
 */
#include "app/SignalWatcher.h"

#include "app/QuitWatchdog.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    // The interrupted code may still read errno.
    int saved = errno;
    quitwatchdog::Arm();
    char c = 1;
    [[maybe_unused]] ssize_t n = write(g_pipe[1], &c, 1);
    errno = saved;
}
}  // namespace

SignalWatcher::SignalWatcher(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // The pipe is made once per process and reused; it is non-blocking, so neither the handler's
    // write nor the drain loop can stall.
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buf[16];
        while (read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        if (onSignal_) onSignal_();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

SignalWatcher::~SignalWatcher() {
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
}
