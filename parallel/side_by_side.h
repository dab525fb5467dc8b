#pragma once
// Independent tasks side by side: task(0 .. count - 1), each on one thread,
// on up to `threads` threads (the calling thread and min(threads, count) - 1
// helpers started for the call). The tasks are taken in ascending order, each
// by the next thread that is free, so which thread runs a task depends on the
// timing; a task that writes only its own outputs gives the same results for
// any thread count.
//
// Failures. The first exception of any task is rethrown on the calling thread
// once every thread has ended; the tasks not yet started are then skipped. A
// helper the system cannot start ends the call with ThreadStartError
// (thread_team.h) once the helpers already started have ended.
//
// For coarse tasks (the labels of one block, seconds of work): the helpers are
// started and joined per call; a loop of fine pieces belongs on a ThreadTeam.
#include <functional>

namespace wexla::parallel {

void side_by_side(int count, int threads, const std::function<void(int)>& task);

}  // namespace wexla::parallel
