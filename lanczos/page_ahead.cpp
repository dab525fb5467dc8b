#include "lanczos/page_ahead.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "parallel/thread_team.h"

namespace wexla::lanczos {
namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;  // populated per call

// Anonymous memory for `bytes` (> 0), aligned to kLargePage, the system asked
// to back it by large pages; nullptr when it cannot be mapped.
void* map_large(std::size_t bytes) {
  const std::size_t rounded = (bytes + kLargePage - 1) & ~(kLargePage - 1);
  const std::size_t mapped = rounded + kLargePage;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  // Trim to an aligned run: the head before the first boundary, the tail beyond the rounded size.
  const auto base = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t start = (base + kLargePage - 1) & ~(std::uintptr_t{kLargePage} - 1);
  if (start > base) munmap(raw, start - base);
  const std::uintptr_t end = base + mapped;
  if (end > start + rounded) munmap(reinterpret_cast<void*>(start + rounded), end - (start + rounded));
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(start), rounded, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(start);
}

}  // namespace

void PageAhead::Unmap::operator()(double* p) const {
  if (bytes > 0) munmap(p, (bytes + kLargePage - 1) & ~(kLargePage - 1));
  else delete[] p;
}

PageAhead::PageAhead(std::size_t values, std::size_t ahead, bool helper)
    : data_(nullptr, Unmap{}), values_(values), ahead_(ahead) {
  if (values * sizeof(double) >= kLargePage) {
    if (void* p = map_large(values * sizeof(double))) data_ = {static_cast<double*>(p), Unmap{values * sizeof(double)}};
  }
  if (!data_) data_ = {new double[values], Unmap{}};
#ifdef MADV_POPULATE_WRITE
  if (helper && values > 0) {
    helper_ = parallel::start_thread([this] {
      try {
        populate();
      } catch (...) {
        failure_ = std::current_exception();
        failed_.store(true, std::memory_order_release);
      }
    });
  }
#else
  (void)helper;
#endif
}

PageAhead::~PageAhead() {
  if (helper_.joinable()) {
    stopping_.store(true, std::memory_order_seq_cst);
    wanted_.fetch_add(1, std::memory_order_seq_cst);
    wanted_.notify_one();
    helper_.join();
  }
}

void PageAhead::reach(std::size_t end) {
  if (!helper_.joinable()) return;
  if (failed_.exchange(false, std::memory_order_acquire)) std::rethrow_exception(std::exchange(failure_, nullptr));
  const std::size_t want = std::min(values_, end + ahead_);
  wanted_.store(want, std::memory_order_seq_cst);
  // Wake the helper only when it has fallen half its lead behind.
  if (published_.load(std::memory_order_relaxed) < std::min(values_, end + ahead_ / 2)) wanted_.notify_one();
}

void PageAhead::populate() {
#ifdef MADV_POPULATE_WRITE
  const auto base = reinterpret_cast<std::uintptr_t>(data_.get());
  std::size_t seen = 0;
  for (;;) {
    wanted_.wait(seen, std::memory_order_acquire);
    if (stopping_.load(std::memory_order_seq_cst)) return;
    seen = wanted_.load(std::memory_order_acquire);
    const std::size_t target = std::min(seen, values_);
    while (populated_ < target && !stopping_.load(std::memory_order_relaxed)) {
      const std::size_t next = std::min(target, populated_ + kChunkBytes / sizeof(double));
      // Whole pages from the one holding value populated_ to the one holding value next - 1.
      const std::uintptr_t from = (base + populated_ * sizeof(double)) & ~(kPage - 1);
      const std::uintptr_t to = base + next * sizeof(double);
      if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0) return;
      populated_ = next;
      published_.store(populated_, std::memory_order_relaxed);
    }
  }
#endif
}

}  // namespace wexla::lanczos
