#include "common/partial_files.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace wexla {

struct PartialEntry::Slot {
  std::atomic<bool> reserved{false};
  std::atomic<const char*> path{nullptr};
  std::atomic<pid_t> owner{0};  // the process that made the file: a forked child leaves it alone
};

namespace {

constexpr int kHandled[] = {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGXCPU};

// The registry: blocks of entries, the first static, the others added when
// all are taken and never freed, so that an entry never moves.
struct Block {
  static constexpr int kSlots = 32;
  PartialEntry::Slot slots[kSlots];
  std::atomic<Block*> next{nullptr};
};
Block first_block;

// The SignalHold sections open now, and whether a handler has begun. A section
// counts itself before it looks at `cleaning`, a handler sets `cleaning`
// before it looks at the count (both sequentially consistent): either the
// handler waits for the section, or the section sees the handler and stops.
std::atomic<int> open_holds{0};
std::atomic<bool> cleaning{false};

sigset_t handled_set() {
  sigset_t set;
  ::sigemptyset(&set);
  for (const int s : kHandled) ::sigaddset(&set, s);
  return set;
}

void remove_partial_files_and_end(int sig) {
  cleaning.store(true);
  while (open_holds.load() != 0) {
  }
  const pid_t self = ::getpid();
  for (Block* b = &first_block; b != nullptr; b = b->next.load()) {
    for (const PartialEntry::Slot& s : b->slots) {
      const char* path = s.path.load();
      if (path != nullptr && s.owner.load() == self) ::unlink(path);
    }
  }
  // The signal is blocked while its handler runs: raised again with its
  // default action, it ends the process as soon as the handler returns.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigemptyset(&default_action.sa_mask);
  ::sigaction(sig, &default_action, nullptr);
  ::raise(sig);
}

}  // namespace

void remove_partial_files_on_signals() {
  struct sigaction action {};
  action.sa_handler = remove_partial_files_and_end;
  action.sa_mask = handled_set();  // one clean-up at a time on a thread
  for (const int s : kHandled) {
    struct sigaction before {};
    if (::sigaction(s, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    if (before.sa_handler != remove_partial_files_and_end) ::sigaction(s, &action, nullptr);
  }
}

SignalHold::SignalHold() {
  const sigset_t handled = handled_set();
  ::pthread_sigmask(SIG_BLOCK, &handled, &saved_mask_);
  open_holds.fetch_add(1);
  if (cleaning.load()) {
    // A handler on another thread is removing the files and ends the process:
    // this section must not start.
    open_holds.fetch_sub(1);
    for (;;) ::pause();
  }
}

SignalHold::~SignalHold() {
  open_holds.fetch_sub(1);
  ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
}

PartialEntry::PartialEntry() {
  for (Block* b = &first_block;;) {
    for (Slot& s : b->slots) {
      bool taken = false;
      if (s.reserved.compare_exchange_strong(taken, true)) {
        slot_ = &s;
        return;
      }
    }
    Block* next = b->next.load();
    if (next == nullptr) {
      auto* fresh = new Block;
      fresh->slots[0].reserved.store(true);
      if (b->next.compare_exchange_strong(next, fresh)) {
        slot_ = &fresh->slots[0];
        return;
      }
      delete fresh;  // another thread added a block first: `next` is that block
    }
    b = next;
  }
}

PartialEntry::~PartialEntry() {
  slot_->path.store(nullptr);
  slot_->reserved.store(false);
}

void PartialEntry::set(const char* path) {
  slot_->owner.store(::getpid());
  slot_->path.store(path);
}

void PartialEntry::clear() { slot_->path.store(nullptr); }

}  // namespace wexla
