#pragma once
// The files a run is still writing under a temporary name, and the signals
// that end a run without leaving them behind.
//
// An output (common/output_file.h) is written beside its final name as
// ".NAME.partial-PID-N" (PID the process, N a count) and moved into place
// when complete. SIGHUP, SIGINT, SIGTERM, SIGPIPE and SIGXCPU end a run
// part-way: their handler removes every partial file of the run, then ends
// the process by the same signal with its default action, so that the parent
// sees the signal and a shell's status is 128 + its number. Whatever thread
// the signal reaches, the clean-up is the same. SIGPIPE is among them rather
// than ignored, so that a reader that has gone (`wexla-3d | head`) ends the
// run quietly with 141, as it ends any program in a pipeline, and SIGXCPU
// because a CPU time limit (ulimit -t) ends a run part-way like a kill. A
// signal that was ignored when
// the program started (SIGHUP under nohup, SIGINT in a background job,
// SIGPIPE in a caller that ignores it) stays ignored; an ignored SIGPIPE makes
// a write to a closed pipe fail with EPIPE, reported naming the file.
//
// SIGKILL cannot be caught: a killed run may leave ".NAME.partial-PID-N"
// files. They are hidden, never taken for a result (no program reads or
// moves a partial file it did not create) and may be removed by hand.
//
// The handler calls nothing but unlink, getpid, sigaction and raise: the
// registry is a list of fixed blocks of entries that never move, each entry
// pointing at the name its owner keeps alive. Entries change only inside a
// SignalHold.
#include <signal.h>

namespace wexla {

// Installs the handlers of the signals above that are not ignored now; where
// they are installed already nothing changes. run_program (common/fatal.h)
// calls it before a program's body.
void remove_partial_files_on_signals();

// A section that creates, moves or removes partial files and changes their
// entries. The handled signals wait on the calling thread until it ends; a
// handler running on another thread waits for every open section to end, and
// keeps new ones from starting, before it removes anything: it never sees a
// file created but not yet registered, nor one moved into place but still
// registered. Only system calls belong inside (no allocation, no locks), so
// that the wait always ends.
class SignalHold {
public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

private:
  sigset_t saved_mask_;  // the thread's signal mask before the section
};

// One entry of the registry. It is reserved when constructed (which may
// allocate, so outside any SignalHold) and released when destroyed; set() and
// clear() run inside a SignalHold.
class PartialEntry {
public:
  PartialEntry();
  ~PartialEntry();
  PartialEntry(const PartialEntry&) = delete;
  PartialEntry& operator=(const PartialEntry&) = delete;

  // From now on a handled signal in this process removes the file `path`,
  // which must stay valid until clear(); a child forked later leaves it.
  void set(const char* path);
  void clear();

  struct Slot;

private:
  Slot* slot_;
};

}  // namespace wexla
