#include "common/output_file.h"

#include <cerrno>
#include <cstring>

#include "common/fatal.h"

namespace wexla {

OutputFile::OutputFile(std::string name, Mode mode) : name_(std::move(name)) {
  file_ = std::fopen(name_.c_str(), mode == Mode::binary ? "wb" : "w");
  if (file_ == nullptr) fail("cannot open for writing", errno);
}

OutputFile::~OutputFile() {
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
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("cannot write", errno);
}

void OutputFile::write(std::string_view text) {
  write(std::as_bytes(std::span(text.data(), text.size())));
}

void OutputFile::line(std::string_view text) {
  write(text);
  write(std::string_view("\n"));
}

void OutputFile::close() {
  if (file_ == nullptr) return;
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) fail("cannot write", errno);
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) io_error(name_, std::string("cannot close: ") + std::strerror(errno));
}

void touch_file(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "a");
  if (f == nullptr) io_error(name, std::string("cannot open: ") + std::strerror(errno));
  std::fclose(f);
}

}  // namespace wexla
