#include "app/QuitWatchdog.h"

#if REDOZ_QUIT_WATCHDOG

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

extern char** environ;

namespace quitwatchdog {

namespace {

sem_t g_armed;
std::atomic<bool> g_started{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read inside a signal handler");

void SleepSeconds(int seconds) {
    timespec left{seconds, 0};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// gdb attached to this process prints every thread's stack to our standard error.
void PrintStacks() {
    std::fprintf(stderr, "redoz3uduruv: quitting has taken more than %d s; the stacks of every thread follow\n",
                 kQuitWatchdogSeconds);
    std::fflush(stderr);
    // Where the kernel restricts tracing to ancestors (Yama), allow our own child to attach.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string pid = std::to_string(::getpid());
    const char* argv[] = {"gdb", "-nx", "-batch", "-p", pid.c_str(),
                          "-ex", "set debuginfod enabled off",
                          "-ex", "set pagination off",
                          "-ex", "info threads",
                          "-ex", "thread apply all bt",
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = -1;
    const int failed = ::posix_spawnp(&child, "gdb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::fprintf(stderr, "redoz3uduruv: gdb could not be started; no stacks\n");
        return;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::fprintf(stderr, "redoz3uduruv: end of the stacks\n");
}

void Watch() {
    // The signals that start a quit are the main thread's business.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    while (::sem_wait(&g_armed) != 0 && errno == EINTR) {
    }
    SleepSeconds(kQuitWatchdogSeconds);
    // Still here: the process has not ended within the limit.
    PrintStacks();
}

}  // namespace

void Start() {
    if (g_started.load()) return;
    if (::sem_init(&g_armed, 0, 0) != 0) return;
    std::thread(Watch).detach();
    g_started.store(true);
}

void Arm() {
    if (g_started.load()) ::sem_post(&g_armed);  // async-signal-safe
}

}  // namespace quitwatchdog

#else

namespace quitwatchdog {
void Start() {}
void Arm() {}
}  // namespace quitwatchdog

#endif
