/*
 * Hands out chunks of page-aligned anonymous memory and gets their pages faulted in shortly before
 * vectors are written there. A block's view asks the store for chunks as its writer advances, then
 * either its helper thread or the writer itself has the pages brought in, one large page at a
 * time. Each piece is timed, and the result, shared by the blocks of the store, decides whether
 * the next piece is advised large or small pages. Chunks go back with the extent written, so a
 * later block starts on pages already in. A view holds a reference to its store, which must
 * outlive it.
 */
#include "lanczos/kept_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <ctime>
#include <new>
#include <utility>

#include "parallel/thread_team.h"

namespace wexla::lanczos {
namespace {

constexpr std::size_t kPage = 4096;

// Multiples of `unit` stay as they are and 0 stays 0: 10000 bytes in units of 4096 give 12288.
std::size_t round_up(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

// The processor time of the calling thread, the system's part included.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Anonymous memory of `bytes` (a multiple of kLargePage), aligned to a large
// page; nullptr when the system refuses.
void* map_aligned(std::size_t bytes) {
  // One spare large page guarantees an aligned run of `bytes` wherever the mapping lands. A
  // mapping that starts 1 MB past a boundary loses 1 MB at its head and 1 MB at its tail; one
  // already aligned loses the whole spare at its tail.
  const std::size_t mapped = bytes + kLargePage;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  // Trim to an aligned run: the head before the first boundary, the tail beyond `bytes`.
  const auto base = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t start = round_up(base, kLargePage);
  if (start > base) munmap(raw, start - base);
  const std::uintptr_t end = base + mapped;
  if (end > start + bytes) munmap(reinterpret_cast<void*>(start + bytes), end - (start + bytes));
  return reinterpret_cast<void*>(start);
}

// Advice on the pages of [p, p + bytes) not yet touched; nothing where the
// system has no transparent large pages.
void advise_large(void* p, std::size_t bytes, bool large) {
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
  madvise(p, bytes, large ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#else
  (void)p;
  (void)bytes;
  (void)large;
#endif
}

// Maps the pages of [p, p + bytes) writable without changing a byte; false
// where the system cannot.
bool populate(void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // The macro shows only that the headers know the call; a running kernel without it fails here,
  // which the callers treat like a system that lacks it.
  return madvise(p, bytes, MADV_POPULATE_WRITE) == 0;
#else
  (void)p;
  (void)bytes;
  return false;
#endif
}

}  // namespace

bool slower_than_small_pages(double large, double small) { return large > std::max(kSlowLargePage, small); }

KeptStore::KeptStore(SlowJudge slow, std::size_t chunk_bytes)
    : judge_(slow), chunk_bytes_(round_up(std::max(chunk_bytes, kLargePage), kLargePage)) {}

KeptStore::~KeptStore() {
  for (const std::unique_ptr<Chunk>& c : chunks_) munmap(c->data, c->bytes);
}

// Among free chunks touched equally far the smallest wins, which leaves the larger ones for
// vectors that need them.
KeptStore::Chunk* KeptStore::take(std::size_t bytes) {
  const std::lock_guard<std::mutex> lock(mutex_);
  auto best = free_.end();
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if ((*it)->bytes < bytes) continue;
    if (best == free_.end() || (*it)->brought > (*best)->brought ||
        ((*it)->brought == (*best)->brought && (*it)->bytes < (*best)->bytes))
      best = it;
  }
  ++taken_;
  if (best != free_.end()) {
    Chunk* c = *best;
    free_.erase(best);
    return c;
  }
  const std::size_t size = std::max(chunk_bytes_, round_up(bytes, kLargePage));
  void* p = map_aligned(size);
  if (p == nullptr) {
    // No chunk was handed out, so the count is restored before the throw.
    --taken_;
    throw std::bad_alloc();
  }
  advise_large(p, size, true);
  chunks_.push_back(std::make_unique<Chunk>(Chunk{static_cast<double*>(p), size, 0, SIZE_MAX}));
  return chunks_.back().get();
}

// Pages the writer faulted in itself, ahead of any bring_in, count as in from here on: 10000 bytes
// written raise `brought` to at least 12288. The list is not checked for duplicates, so a chunk
// must come back once per take.
void KeptStore::give_back(Chunk* chunk, std::size_t written) {
  const std::lock_guard<std::mutex> lock(mutex_);
  chunk->brought = std::max(chunk->brought, std::min(chunk->bytes, round_up(written, kPage)));
  free_.push_back(chunk);
}

// The `+ 1` makes a start on a boundary advance by a whole large page; a start at 12288 gets only
// the rest of its first one. madvise is called only when the verdict differs from the advice the
// rest of the chunk already has.
std::size_t KeptStore::large_page_piece(Chunk& c, std::size_t from) {
  // From `from` to the next large-page boundary; advised as the store's
  // verdict says.
  const std::size_t to = std::min(c.bytes, round_up(from + 1, kLargePage));
  const bool large = small_left_.load(std::memory_order_relaxed) <= 0;
  char* base = reinterpret_cast<char*>(c.data);
  if (large && c.small_from <= from) {
    advise_large(base + from, c.bytes - from, true);
    c.small_from = SIZE_MAX;
  } else if (!large && c.small_from > from) {
    advise_large(base + from, c.bytes - from, false);
    c.small_from = from;
  }
  return to;
}

// Resumes at `brought`, so asking again for an extent already in costs nothing. Chunk data is
// aligned to a large page, hence offsets rounded to kLargePage are true page boundaries.
bool KeptStore::bring_in(Chunk& c, std::size_t end, bool may_write) {
  end = std::min(c.bytes, round_up(end, kLargePage));
  char* base = reinterpret_cast<char*>(c.data);
  while (c.brought < end) {
    const std::size_t from = c.brought;
    const std::size_t to = large_page_piece(c, from);
    const bool large = c.small_from > from;
    const double t0 = thread_seconds();
    if (!populate(base + from, to - from)) {
      if (!may_write) return false;
      // Destroys what the pages held, which is harmless only because nothing beyond `brought` has
      // been written yet. A helper must not do this, as the writer may be at work in the same
      // pages.
      for (std::size_t at = from; at < to; at += kPage) *reinterpret_cast<double*>(base + at) = 0.0;
    }
    const double seconds = thread_seconds() - t0;
    nanoseconds_.fetch_add(static_cast<std::int64_t>(seconds * 1e9), std::memory_order_relaxed);
    const auto bytes = static_cast<std::int64_t>(to - from);
    if (large) {
      large_.fetch_add(to - from, std::memory_order_relaxed);
      // Only a whole large page is judged.
      const double small = 1e-9 * static_cast<double>(small_piece_.load(std::memory_order_relaxed));
      if (to - from == kLargePage && judge_(seconds, small)) {
        slow_.fetch_add(1, std::memory_order_relaxed);
        // Starting from 128 MB, successive slow tries wait 128, 256, 512 MB of small pages, up to
        // a cap of 2^40 bytes that keeps the doubling from overflowing. Blocks side by side may
        // interleave these relaxed updates; that shifts only the choice of page size.
        const std::int64_t wait = retry_after_.load(std::memory_order_relaxed);
        small_left_.store(wait, std::memory_order_relaxed);
        retry_after_.store(std::min<std::int64_t>(2 * wait, std::int64_t{1} << 40), std::memory_order_relaxed);
      } else if (to - from == kLargePage) {
        retry_after_.store(static_cast<std::int64_t>(kSmallBeforeRetry), std::memory_order_relaxed);
      }
    } else {
      small_.fetch_add(to - from, std::memory_order_relaxed);
      // May fall below 0, which is why the verdict tests for <= 0. Partial pieces count here too,
      // but only a whole 2 MB gives a time comparable with a large page's.
      small_left_.fetch_sub(bytes, std::memory_order_relaxed);
      if (to - from == kLargePage)
        small_piece_.store(static_cast<std::int64_t>(seconds * 1e9), std::memory_order_relaxed);
    }
    c.brought = to;
  }
  return true;
}

// The lock covers the lists and not `brought`, which a chunk's holder changes without it.
KeptUse KeptStore::use() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  KeptUse u;
  for (const std::unique_ptr<Chunk>& c : chunks_) {
    u.mapped += c->bytes;
    u.touched += c->brought;
  }
  u.chunks = static_cast<int>(chunks_.size());
  u.taken = taken_;
  u.large = large_.load(std::memory_order_relaxed);
  u.small = small_.load(std::memory_order_relaxed);
  u.slow = slow_.load(std::memory_order_relaxed);
  u.seconds = 1e-9 * static_cast<double>(nanoseconds_.load(std::memory_order_relaxed));
  return u;
}

// Vectors of 1000000 values take 8000000 bytes, so 8 fit in a 64 MB chunk. A dimension of 0 forces
// the capacity to 0, and the inner max keeps the division defined.
KeptVectors::KeptVectors(KeptStore& store, std::size_t dim, int capacity, std::size_t ahead, bool helper)
    : store_(store), dim_(dim), capacity_(dim > 0 ? std::max(capacity, 0) : 0),
      per_chunk_(dim * sizeof(double) >= store.chunk_bytes()
                     ? 1
                     : static_cast<int>(store.chunk_bytes() / (std::max(dim, std::size_t{1}) * sizeof(double)))),
      ahead_(ahead) {
  chunks_.reserve(static_cast<std::size_t>((capacity_ + per_chunk_ - 1) / per_chunk_));
  if (helper && capacity_ > 0) {
    helper_ = parallel::start_thread([this] {
      try {
        help();
      } catch (...) {
        failure_ = std::current_exception();
        failed_.store(true, std::memory_order_release);
      }
    });
  }
}

KeptVectors::~KeptVectors() {
  if (helper_.joinable()) {
    stopping_.store(true, std::memory_order_seq_cst);
    wanted_.fetch_add(1, std::memory_order_seq_cst);
    wanted_.notify_one();
    helper_.join();
  }
  const std::size_t vector_bytes = dim_ * sizeof(double);
  for (std::size_t c = 0; c < chunks_.size(); ++c) {
    const long first = static_cast<long>(c) * per_chunk_;
    // With 8 vectors per chunk and 10 written, the chunks report 8 and 2; one taken ahead of the
    // writer and never reached reports 0.
    const long written = std::clamp(static_cast<long>(written_) - first, 0L, static_cast<long>(per_chunk_));
    store_.give_back(chunks_[c], static_cast<std::size_t>(written) * vector_bytes);
  }
}

// No vector straddles two chunks: with 8 per chunk, vector 10 is the third in chunk 1, and the
// space left at a chunk's end stays unused.
double* KeptVectors::address(int k) const {
  const auto c = static_cast<std::size_t>(k / per_chunk_);
  return chunks_[c]->data + static_cast<std::size_t>(k % per_chunk_) * dim_;
}

void KeptVectors::take_up_to(int k) {
  const std::size_t need = static_cast<std::size_t>(k / per_chunk_) + 1;
  if (chunks_.size() >= need) return;
  while (chunks_.size() < need)
    chunks_.push_back(store_.take(static_cast<std::size_t>(per_chunk_) * dim_ * sizeof(double)));
  // Published after the entries are in place, so that a helper which reads this count also sees
  // the pointers below it.
  taken_.store(static_cast<int>(chunks_.size()), std::memory_order_release);
}

// Never waits for the helper: a page not yet in is simply faulted by the writer's own write.
// `written_` moves last, so a throw leaves k still the next vector to ask for.
double* KeptVectors::slot(int k) {
  assert(k == written_ && k < capacity_);
  if (failed_.exchange(false, std::memory_order_acquire)) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (helper_.joinable()) {
    const int want = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(capacity_), k + 1 + ahead_));
    // The writer alone takes chunks, and does so before raising `wanted_`, so the helper finds the
    // chunks of every vector asked for here.
    take_up_to(want - 1);
    wanted_.store(want, std::memory_order_seq_cst);
    // Wake the helper only when it has fallen half its lead behind.
    const auto half = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(capacity_), k + 1 + ahead_ / 2));
    if (published_.load(std::memory_order_relaxed) < half) wanted_.notify_one();
  } else {
    take_up_to(k);
    if (helper_works_) {
      const std::size_t in_chunk = static_cast<std::size_t>(k % per_chunk_ + 1) * dim_ * sizeof(double);
      helper_works_ = store_.bring_in(*chunks_[static_cast<std::size_t>(k / per_chunk_)], in_chunk, true);
    }
  }
  written_ = k + 1;
  return address(k);
}

void KeptVectors::help() {
  int seen = 0;
  int done = 0;  // vectors whose pages are in
  const std::size_t vector_bytes = dim_ * sizeof(double);
  for (;;) {
    wanted_.wait(seen, std::memory_order_acquire);
    if (stopping_.load(std::memory_order_seq_cst)) return;
    seen = wanted_.load(std::memory_order_acquire);
    const int target = std::min(seen, capacity_);
    const int chunks = taken_.load(std::memory_order_acquire);
    while (done < target && !stopping_.load(std::memory_order_relaxed)) {
      const int c = done / per_chunk_;
      if (c >= chunks) break;
      KeptStore::Chunk& chunk = *chunks_[static_cast<std::size_t>(c)];
      // Stops at the chunk's end: with 8 vectors per chunk and a target of 10, the first round
      // ends at 8 and the next at 10.
      const int last = std::min(target, (c + 1) * per_chunk_);
      const std::size_t end = static_cast<std::size_t>(last - c * per_chunk_) * vector_bytes;
      // A large page at a time, so that a stop is seen soon.
      if (chunk.brought < std::min(end, chunk.bytes)) {
        // When the system cannot populate, the thread ends quietly and the writer's own writes
        // fault the pages in.
        if (!store_.bring_in(chunk, std::min(end, chunk.brought + kLargePage), false)) return;
        if (chunk.brought < std::min(end, chunk.bytes)) continue;
      }
      done = last;
      // Relaxed is enough, since the writer uses this number only to decide whether to wake the
      // helper, not to judge that pages are in.
      published_.store(done, std::memory_order_relaxed);
    }
  }
}

}  // namespace wexla::lanczos
