#pragma once
// The storage of the Lanczos vectors a solve keeps for its Ritz vectors
// (solver.h): one store for the whole solve (or for the solves of one run),
// serving its blocks one after the other and side by side, and each block's
// view of it (KeptVectors).
//
// Sized to the steps taken. A block's vectors go into chunks of kChunkBytes,
// whole vectors each (a vector of more than a chunk takes a chunk of its own),
// taken from the store as the recursion reaches them: a block that stops
// after K steps holds ceil(K / vectors per chunk) chunks and has touched the
// pages of its K vectors, whatever its capacity. When the block ends its
// chunks go back to the store, and the next block, of any dimension, writes
// over them: the store maps a chunk only when all it has are in use, and
// never unmaps one before it is destroyed, so that each page is faulted in
// once in the store's life. A free chunk already touched furthest is given
// first.
//
// First touch. A page never touched costs a fault and its zeroing, some
// microseconds per 4 kB page on a virtual machine. The pages are brought in
// (madvise MADV_POPULATE_WRITE, which maps them writable and changes no byte)
// one large page at a time just before the vectors reach them: by a helper
// thread kept some vectors ahead of the writer when the block has one, else
// by the writer itself. Where the system has no such call the writer puts a
// zero in each page before it writes there, and a helper does nothing.
//
// Large pages where they pay. A 2 MB page that the system has ready is
// faulted in at the speed of memory, some ten times faster than its 512 small
// pages; one it must first compact or obtain from its host (defrag settings
// `madvise` and `always` compact on the fault) takes several times longer
// than the small pages. So a chunk is advised large pages (MADV_HUGEPAGE),
// and each large page brought in is timed (the thread's processor time, the
// system's included) and judged: by default slow when it took longer than
// the small pages of 2 MB last brought in (kSlowLargePage before any), the
// two being alike slowed by a busy machine. A slow one turns the store to
// small pages (MADV_NOHUGEPAGE from there to the chunk's end, and on every
// chunk brought in meanwhile) for the next kSmallBeforeRetry bytes, after
// which one large page is tried again; each slow retry doubles the bytes
// before the next, a fast one sets them back. Which pages are large changes
// no value.
//
// Thread safety: take and give_back may be called from any thread; a chunk
// is used by one block (its writer and its helper) at a time.
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wexla::lanczos {

// The large page of the system's transparent large pages (x86-64: 2 MB).
inline constexpr std::size_t kLargePage = std::size_t{1} << 21;
// The chunk of the store: 32 large pages.
inline constexpr std::size_t kChunkBytes = std::size_t{64} << 20;
// A large page whose bringing in takes longer than this is not worth it
// while no small pages have been timed: its small pages take about 0.6 ms on
// a quiet virtual machine, a ready large page 0.05 ms, one to be compacted or
// fetched from the host about 5 ms.
inline constexpr double kSlowLargePage = 0.5e-3;

// Whether a large page that took `large` seconds to bring in was slow, the
// small pages of 2 MB last brought in having taken `small` (0: none yet).
using SlowJudge = bool (*)(double large, double small);
// The default: slower than the small pages, and than kSlowLargePage.
bool slower_than_small_pages(double large, double small);
// Bytes brought in as small pages after a slow large page, before one large
// page is tried again (doubled after each slow retry).
inline constexpr std::size_t kSmallBeforeRetry = std::size_t{128} << 20;

// What a store has done, for the benchmarks and the tests.
struct KeptUse {
  std::size_t mapped = 0;   // bytes mapped (the chunks)
  std::size_t touched = 0;  // bytes brought in (or written), over all chunks
  int chunks = 0;           // chunks mapped
  int taken = 0;            // chunks handed to blocks, reuses included
  std::size_t large = 0;    // bytes brought in as large pages
  std::size_t small = 0;    // as small pages (after a slow large page)
  int slow = 0;             // large pages found slow
  double seconds = 0;       // processor time of bringing pages in
};

class KeptStore {
public:
  // `slow`: the judge of a large page's time; `chunk_bytes`: the chunk
  // (rounded up to a multiple of kLargePage).
  explicit KeptStore(SlowJudge slow = slower_than_small_pages, std::size_t chunk_bytes = kChunkBytes);
  ~KeptStore();  // unmaps every chunk
  KeptStore(const KeptStore&) = delete;
  KeptStore& operator=(const KeptStore&) = delete;

  struct Chunk {
    double* data = nullptr;
    std::size_t bytes = 0;              // a multiple of kLargePage
    std::size_t brought = 0;            // bytes from the start whose pages are in
    std::size_t small_from = SIZE_MAX;  // advised small pages from here to the end
  };

  // A chunk of at least `bytes`: the free one touched furthest among those
  // large enough, else a new mapping of max(chunk_bytes(), bytes rounded up
  // to a large page). Throws std::bad_alloc when the system refuses.
  Chunk* take(std::size_t bytes);
  // The chunk back to the store, `written` bytes from its start written.
  void give_back(Chunk* chunk, std::size_t written);

  // Brings in the pages of chunk `c` up to `end` bytes (rounded up to a large
  // page, at most the chunk), the large pages timed. `may_write`: where the
  // system cannot populate, the caller writes zeros into one value per page
  // (only the chunk's writer, before it writes); otherwise it returns false.
  bool bring_in(Chunk& c, std::size_t end, bool may_write);

  // What the store has done; when no block holds a chunk.
  KeptUse use() const;
  std::size_t chunk_bytes() const { return chunk_bytes_; }

private:
  std::size_t large_page_piece(Chunk& c, std::size_t from);
  SlowJudge judge_;
  std::size_t chunk_bytes_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::vector<Chunk*> free_;
  int taken_ = 0;
  std::atomic<std::int64_t> small_left_{0};  // bytes still to bring in as small pages
  std::atomic<std::int64_t> retry_after_{static_cast<std::int64_t>(kSmallBeforeRetry)};  // after the next slow one
  std::atomic<std::size_t> large_{0}, small_{0};
  std::atomic<int> slow_{0};
  std::atomic<std::int64_t> nanoseconds_{0};
  std::atomic<std::int64_t> small_piece_{0};  // nanoseconds of the last 2 MB of small pages
};

// One block's kept vectors: up to `capacity` vectors of `dim` values in
// chunks of a store (as many whole vectors as a chunk holds, at least one), taken as the writer reaches them and given
// back by the destructor. With `helper`, a thread brings the pages in `ahead` vectors beyond the one the writer asks
// for; it sleeps while it is ahead, and anything it throws is rethrown to the writer by its next slot(). A helper that
// cannot be started throws parallel::ThreadStartError from the constructor.
class KeptVectors {
public:
  KeptVectors(KeptStore& store, std::size_t dim, int capacity, std::size_t ahead, bool helper);
  ~KeptVectors();
  KeptVectors(const KeptVectors&) = delete;
  KeptVectors& operator=(const KeptVectors&) = delete;

  int capacity() const { return capacity_; }
  std::size_t dim() const { return dim_; }
  // Where vector k goes (0-based, k < capacity; k = 0, 1, 2, ... in turn,
  // from the writer's thread): its pages brought in, its chunk taken.
  double* slot(int k);
  // Vector k, written through slot(k).
  const double* vector(int k) const { return address(k); }
  // Vector k's storage to be written over (k < the vectors handed out; its
  // pages are in): the second pass's panel in kept vectors already used.
  double* reuse(int k) {
    assert(k < written_);
    return address(k);
  }

private:
  double* address(int k) const;
  void take_up_to(int k);  // the chunks of vectors 0..k (k < capacity)
  void help();

  KeptStore& store_;
  std::size_t dim_;
  int capacity_;
  int per_chunk_;  // vectors in a chunk
  std::size_t ahead_;
  std::vector<KeptStore::Chunk*> chunks_;  // reserved for every chunk: never moves
  std::atomic<int> taken_{0};              // chunks_ entries the helper may read
  int written_ = 0;                        // vectors handed out by slot()
  std::atomic<int> wanted_{0};             // the helper brings in vectors below this
  std::atomic<int> published_{0};          // vectors the helper has brought in
  std::atomic<bool> stopping_{false};
  std::atomic<bool> failed_{false};
  std::exception_ptr failure_;  // the helper's, set before failed_
  bool helper_works_ = true;    // the system can populate
  std::thread helper_;
};

}  // namespace wexla::lanczos
