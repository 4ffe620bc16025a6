/*
 * Keeps the one release step behind a mutex in a heap object that is never freed. The first
 * registration also hooks an atexit handler, so the step runs from end_program or from a normal
 * exit, whichever comes first.
 */
#include "shell/program/program_end.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace zerlith {

namespace {

struct ReleaseStep {
    std::mutex mutex;
    std::function<void()> step;
};

ReleaseStep& release_step() {
    // Never destroyed: exit() may run the step from an atexit handler after other statics
    // are gone.
    static auto* step = new ReleaseStep;
    return *step;
}

void run_release_step_at_exit() {
    run_release_step();
}

}  // namespace

void register_release_step(std::function<void()> step) {
    // The static's initializer registers the atexit handler on the first call only. Whether that
    // registration succeeded is not checked.
    static const bool at_exit_registered = std::atexit(run_release_step_at_exit) == 0;
    (void)at_exit_registered;
    const std::lock_guard lock(release_step().mutex);
    release_step().step = std::move(step);
}

void run_release_step() {
    std::function<void()> step;
    {
        const std::lock_guard lock(release_step().mutex);
        // The exchange leaves the step empty, so later calls find nothing to run. The step runs
        // after the lock is released, so it can register another step without deadlocking.
        step = std::exchange(release_step().step, nullptr);
    }
    if (step)
        step();
}

void end_program(int status) {
    run_release_step();
    std::fflush(nullptr);
    // _Exit runs no atexit handlers and no static destructors, so the step is run by hand and the
    // streams are flushed first.
    std::_Exit(status);
}

}  // namespace zerlith
