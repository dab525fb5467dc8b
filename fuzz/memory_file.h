#pragma once
// An in-memory file with a path name, for fuzz targets whose code under test
// opens its input by name.
//
// The bytes live in an anonymous memory file (memfd); "/proc/self/fd/N" opens
// it afresh at offset 0, so a reader that calls fopen(name) sees exactly the
// bytes of the current input, with no disk traffic and nothing left behind.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace wexla::fuzz {

class MemoryFile {
public:
  MemoryFile() {
    fd_ = memfd_create("wexla-fuzz", 0);
    if (fd_ < 0) {
      std::perror("memfd_create");
      std::abort();
    }
    name_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Replaces the whole content with `size` bytes at `data`.
  void set(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd_, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
  }
  const std::string& name() const { return name_; }

private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace wexla::fuzz
