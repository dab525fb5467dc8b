#include "common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/fatal.h"
#include "common/file_identity.h"
#include "common/partial_files.h"

namespace wexla {
namespace {

// Partial files are counted within the process: with the process number the
// name is the run's own, and O_EXCL steps over a stale one of a killed run
// whose number has come round again.
std::atomic<unsigned long> partial_count{0};

// The most bytes of the final name kept in a partial name, so that the whole
// stays below the system's 255.
constexpr std::size_t kMostNameBytes = 200;

std::string partial_name(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, base) + "." + target.substr(base, kMostNameBytes) + ".partial-" + std::to_string(::getpid()) +
         "-" + std::to_string(partial_count++);
}

}  // namespace

OutputFile::OutputFile(std::string name, Mode mode, Start start) : name_(std::move(name)), kept_(start == Start::keep) {
  const char* stdio_mode = mode == Mode::binary ? "wb" : "w";
  struct stat st {};
  if (::stat(name_.c_str(), &st) != 0) {
    if (errno != ENOENT) fail("cannot open for writing", errno);
    open_partial(nullptr, stdio_mode);
  } else if (S_ISDIR(st.st_mode)) {
    fail("cannot open for writing", EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    // A device or a FIFO: opened once and written directly.
    const int fd = ::open(name_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) fail("cannot open for writing", errno);
    attach(fd, stdio_mode);
  } else {
    // The file itself is never opened, but one that may not be written is
    // not replaced either.
    if (::faccessat(AT_FDCWD, name_.c_str(), W_OK, AT_EACCESS) != 0) fail("cannot open for writing", errno);
    open_partial(&st, stdio_mode);
  }
}

void OutputFile::open_partial(const struct stat* existing, const char* stdio_mode) {
  target_ = final_link_target(name_);
  if (existing != nullptr && ::geteuid() != 0 && existing->st_uid != ::geteuid()) {
    // In a folder with the sticky bit (/tmp) a file is replaced only by its
    // owner or the folder's.
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && (st.st_mode & S_ISVTX) != 0 && st.st_uid != ::geteuid()) {
      fail("cannot be replaced by this user, in a folder where only a file's owner may replace it", EPERM);
    }
  }
  entry_ = std::make_unique<PartialEntry>();
  int fd = -1;
  int err = 0;
  do {
    partial_ = partial_name(target_);
    const SignalHold hold;
    fd = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    err = errno;
    if (fd >= 0) entry_->set(partial_.c_str());
  } while (fd < 0 && err == EEXIST);
  if (fd < 0) {
    partial_.clear();
    fail(existing != nullptr ? "cannot create the file that replaces it when complete, in its folder"
                             : "cannot open for writing",
         err);
  }
  if (existing != nullptr) {
    // The owner where the system allows it (the process's own user and
    // groups, or any for root), then the permission bits, which a change of
    // owner may have cleared.
    if ((existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) &&
        ::fchown(fd, existing->st_uid, existing->st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), existing->st_gid) != 0) {
    }
    if (::fchmod(fd, existing->st_mode & 0777) != 0) {
      err = errno;
      ::close(fd);
      fail("cannot give the new file the permissions of the earlier one", err);
    }
  }
  attach(fd, stdio_mode);
}

void OutputFile::attach(int fd, const char* stdio_mode) {
  file_ = ::fdopen(fd, stdio_mode);
  if (file_ == nullptr) {
    const int err = errno;
    ::close(fd);
    fail("cannot open for writing", err);
  }
}

void OutputFile::replace() {
  if (file_ == nullptr) fail("replace after close", 0);
  kept_ = false;
}

void OutputFile::abandon() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!partial_.empty()) {
    {
      const SignalHold hold;
      ::unlink(partial_.c_str());
      entry_->clear();
    }
    partial_.clear();
  }
}

OutputFile::~OutputFile() { abandon(); }

void OutputFile::fail(const char* action, int err) {
  const std::string why = std::string(action) + ": " + (err != 0 ? std::strerror(err) : "write failed");
  abandon();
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

void OutputFile::finish() {
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) fail("cannot write", errno);
  // On the disk before it is moved into place: after a crash the final name
  // holds the earlier file or the complete new one.
  if (!partial_.empty() && ::fsync(::fileno(file_)) != 0) fail("cannot write", errno);
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) fail("cannot close", errno);
}

void OutputFile::close() {
  OutputFile* self = this;
  commit_together(std::span<OutputFile* const>(&self, 1));
}

void OutputFile::complete() {
  if (file_ == nullptr) fail("complete after close", 0);
  if (kept_) fail("complete before replace", 0);
  finish();
}

void commit_together(std::span<OutputFile* const> files) {
  std::vector<OutputFile*> moving;
  for (OutputFile* f : files) {
    // Closed, moved or abandoned already: neither a stream nor a partial file.
    if (f->file_ == nullptr && f->partial_.empty()) continue;
    if (f->file_ != nullptr) {
      if (f->kept_) {
        f->abandon();
        continue;
      }
      f->finish();
    }
    if (!f->partial_.empty()) moving.push_back(f);
  }
  if (moving.empty()) return;

  // Each move of a group keeps a hard link to the earlier file under a
  // partial name, so that a failed move can put it back.
  struct Move {
    OutputFile* file;
    std::string earlier;       // the link to the earlier file (a group of more than one)
    bool saved = false;        // `earlier` made
    bool had_earlier = false;  // the final name held a file (or may have: saving failed)
    bool moved = false;        // the new file is in place
  };
  std::vector<Move> moves;
  moves.reserve(moving.size());
  for (OutputFile* f : moving) moves.push_back({f, moving.size() > 1 ? partial_name(f->target_) : std::string()});
  std::size_t failed = moves.size();
  int err = 0;
  {
    const SignalHold hold;
    for (Move& m : moves) {
      if (m.earlier.empty()) continue;
      m.saved = ::link(m.file->target_.c_str(), m.earlier.c_str()) == 0;
      m.had_earlier = m.saved || errno != ENOENT;
    }
    for (std::size_t i = 0; i < moves.size() && failed == moves.size(); ++i) {
      if (::rename(moves[i].file->partial_.c_str(), moves[i].file->target_.c_str()) == 0) {
        moves[i].moved = true;
      } else {
        err = errno;
        failed = i;
      }
    }
    const bool all_moved = failed == moves.size();
    for (Move& m : moves) {
      const char* target = m.file->target_.c_str();
      if (!m.moved) {
        ::unlink(m.file->partial_.c_str());
      } else if (!all_moved && m.saved && ::rename(m.earlier.c_str(), target) == 0) {
        m.moved = m.saved = false;  // the earlier file is back
      } else if (!all_moved && !m.had_earlier && ::unlink(target) == 0) {
        m.moved = false;  // there was none
      }
      // The link to the earlier file goes unless it is the only copy left of
      // a file that could not be put back.
      if (m.saved && (all_moved || !m.moved)) ::unlink(m.earlier.c_str());
      m.file->entry_->clear();
    }
  }
  for (Move& m : moves) m.file->partial_.clear();
  if (failed == moves.size()) return;

  std::string still_new;
  for (const Move& m : moves) {
    if (!m.moved) continue;
    still_new += (still_new.empty() ? "" : ", ") + m.file->name_;
    if (m.saved) still_new += " (its earlier bytes are in " + m.earlier + ")";
  }
  const std::string after = moves.size() == 1   ? "it is as it was"
                            : still_new.empty() ? "the files written with it are as they were"
                                                : "the earlier files of these could not be put back: " + still_new;
  io_error(moves[failed].file->name_,
           std::string("cannot move the complete file into place: ") + std::strerror(err) + "; " + after);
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
