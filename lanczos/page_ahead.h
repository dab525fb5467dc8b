#pragma once
// Storage of doubles whose pages a helper thread brings in ahead of the
// writer, so that the writer does not stop at the first touch of every page.
//
// The Lanczos vectors kept for the Ritz vectors are written once each, one
// after the other, into memory never touched before: on a first touch each
// 4 kB page costs a fault and its zeroing (some microseconds on a virtual
// machine, a few hundred per kept vector of a large grid), in the middle of
// the recursion's serial work. PageAhead allocates the storage uninitialised
// and, when asked for a helper, populates its pages (madvise
// MADV_POPULATE_WRITE, which maps them writable without changing a byte) up to
// `ahead` values beyond the end the writer announces with reach(). The helper
// never writes a value, so the writer and the helper may touch the same page;
// where the system offers no such call the helper stops and the writer takes
// the faults itself. The helper sleeps while it is ahead. A helper that
// cannot be started throws parallel::ThreadStartError from the constructor;
// anything the helper throws is rethrown to the writer by its next reach().
// Storage of a large page or more is mapped on its own and backed by large
// pages where the system offers them: the pages touched are then whole 2 MB
// pages, up to 2 MB beyond the last value written.
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <thread>

namespace wexla::lanczos {

// The large page of the system's transparent large pages (x86-64: 2 MB).
inline constexpr std::size_t kLargePage = std::size_t{1} << 21;

class PageAhead {
public:
  // `values` doubles, not initialised; a helper thread when `helper`.
  PageAhead(std::size_t values, std::size_t ahead, bool helper);
  ~PageAhead();
  PageAhead(const PageAhead&) = delete;
  PageAhead& operator=(const PageAhead&) = delete;

  double* data() { return data_.get(); }
  std::size_t size() const { return values_; }
  // The writer will write the values below `end` next (end ascending).
  void reach(std::size_t end);

private:
  void populate();

  // Storage of kLargePage or more is mapped on its own, aligned to a large
  // page and given the system's large pages where it offers them (one fault
  // and one zeroing per 2 MB rather than per 4 kB page); smaller storage comes
  // from the heap.
  struct Unmap {
    std::size_t bytes = 0;  // mapped (rounded up to kLargePage); 0: from new[]
    void operator()(double* p) const;
  };
  std::unique_ptr<double[], Unmap> data_;
  std::size_t values_;
  std::size_t ahead_;
  std::atomic<std::size_t> wanted_{0};  // populate up to here (values)
  std::atomic<bool> stopping_{false};
  std::size_t populated_ = 0;              // helper's own: done up to here
  std::atomic<std::size_t> published_{0};  // populated_ as the writer sees it
  std::atomic<bool> failed_{false};
  std::exception_ptr failure_;  // the helper's, set before failed_
  std::thread helper_;
};

}  // namespace wexla::lanczos
