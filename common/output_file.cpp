/*
 * Writes a named file through a stdio stream over a POSIX descriptor and ends in io_error when
 * opening, writing or close() fails. A null file_ means closed: close() and abandon() then do
 * nothing, while write() and replace() fail. created_ and kept_ record how the file was opened,
 * and the destructor abandons a file that is still kept. With Start::keep, replace() must come
 * before the first write.
 */
#include "common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/fatal.h"

namespace wexla {

OutputFile::OutputFile(std::string name, Mode mode, Start start) : name_(std::move(name)) {
  const int flags = O_WRONLY | O_CLOEXEC | (start == Start::replace ? O_TRUNC : 0);
  // An existing file first, else a new one, so that abandon() knows whether
  // the file was there before.
  int fd = ::open(name_.c_str(), flags);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(name_.c_str(), flags | O_CREAT | O_EXCL, 0666);
    created_ = fd >= 0;
    // Another process may have created the file between the two opens; created_ then stays false
    // and abandon() leaves the file alone.
    if (fd < 0 && errno == EEXIST) fd = ::open(name_.c_str(), flags | O_CREAT, 0666);
  }
  if (fd < 0) fail("cannot open for writing", errno);
  kept_ = start == Start::keep;
  // fdopen with "w" does not truncate as fopen would, so kept content survives.
  file_ = ::fdopen(fd, mode == Mode::binary ? "wb" : "w");
  if (file_ == nullptr) {
    const int err = errno;
    ::close(fd);
    fail("cannot open for writing", err);
  }
}

void OutputFile::replace() {
  if (file_ == nullptr) fail("replace after close", 0);
  struct stat st {};
  const int fd = ::fileno(file_);
  if (::fstat(fd, &st) != 0) fail("cannot examine", errno);
  if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) fail("cannot empty", errno);
  kept_ = false;
}

void OutputFile::abandon() {
  if (file_ == nullptr) return;
  struct stat opened {};
  struct stat named {};
  // The name may by now lead to another file, so device and inode must match before it is removed;
  // fstat needs the stream still open.
  const bool remove = created_ && ::fstat(::fileno(file_), &opened) == 0 && ::stat(name_.c_str(), &named) == 0 &&
                      opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
  std::fclose(file_);
  file_ = nullptr;
  if (remove) ::unlink(name_.c_str());
}

OutputFile::~OutputFile() {
  if (kept_) abandon();
  if (file_ != nullptr) std::fclose(file_);
}

void OutputFile::fail(const char* action, int err) {
  const std::string why = std::string(action) + ": " + (err != 0 ? std::strerror(err) : "write failed");
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  io_error(name_, why);
}

void OutputFile::write(std::span<const std::byte> bytes) {
  if (file_ == nullptr) fail("write after close", 0);
  // Cleared so that a stale errno is not reported as the reason.
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("cannot write", errno);
}

void OutputFile::write(std::string_view text) { write(std::as_bytes(std::span(text.data(), text.size()))); }

void OutputFile::line(std::string_view text) {
  write(text);
  write(std::string_view("\n"));
}

void OutputFile::close() {
  if (file_ == nullptr) return;
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) fail("cannot write", errno);
  std::FILE* f = file_;
  // Cleared first: the stream is gone even when fclose fails, and the destructor must not close it
  // again.
  file_ = nullptr;
  if (std::fclose(f) != 0) io_error(name_, std::string("cannot close: ") + std::strerror(errno));
}

void touch_file(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "a");
  if (f == nullptr) io_error(name, std::string("cannot open for writing: ") + std::strerror(errno));
  std::fclose(f);
}

bool same_regular_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  // One inode has one type, so testing that of `a` is enough.
  return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace wexla
