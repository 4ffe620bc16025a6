#pragma once
// The end of the process: the one release step, run at most once, then the exit.
//
// Runs still going on their workers are never waited for. They are parked in a view
// operation or still in a fetch, and some of them use objects of static storage duration
// (texts, the fetch client); the process therefore ends without running static destructors
// once the release step has run, so no worker ever meets a destroyed object.

#include <functional>

namespace zerlith {

// Registers the step; a later registration replaces an earlier one that has not run.
void register_release_step(std::function<void()> step);

// Runs the release step if it has not run yet; later calls do nothing.
void run_release_step();

// Runs the release step, flushes the standard streams and ends the process with `status`.
[[noreturn]] void end_program(int status);

}  // namespace zerlith
