/*
 * Decides whether two output names, or a name and an open stream, lead to one file, and refuses a
 * command line where they do. An existing file is identified by its device and inode numbers, a
 * missing one by its resolved folder plus file name. The identities of outputs and standard
 * streams are then compared pair by pair, and a match goes to command_line_error.
 */
#include "common/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/excerpt.h"
#include "common/option_reader.h"

namespace wexla {
namespace {

namespace fs = std::filesystem;

// Symbolic links followed at most this often, as the system does.
constexpr int kMaxLinks = 40;

}  // namespace

// Works on dangling links too, since symlink_status looks at the link itself. After kMaxLinks
// steps or a failed read it returns the path reached so far.
std::string final_link_target(const std::string& path) {
  fs::path p(path);
  std::error_code ec;
  for (int i = 0; i < kMaxLinks && fs::is_symlink(fs::symlink_status(p, ec)); ++i) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative target counts from the link's own folder: out/a -> b gives out/b.
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return p.string();
}

FileIdentity FileIdentity::of_path(const std::string& path) {
  FileIdentity id;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    id.exists_ = true;
    id.device_ = S_ISCHR(st.st_mode);
    id.dev_ = st.st_dev;
    id.ino_ = st.st_ino;
    return id;
  }
  // stat failed, so there is no inode to compare; a dangling link is identified by the name it
  // points to.
  const fs::path name(final_link_target(path));
  std::error_code ec;
  // A bare name has an empty parent, so "x" and "./x" both resolve through ".".
  fs::path folder = name.parent_path().empty() ? fs::path(".") : name.parent_path();
  const fs::path canonical = fs::canonical(folder, ec);
  folder = ec ? fs::absolute(folder, ec).lexically_normal() : canonical;
  id.where_ = (folder / name.filename()).string();
  return id;
}

FileIdentity FileIdentity::of_descriptor(int fd) {
  FileIdentity id;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    id.closed_ = true;
    return id;
  }
  id.exists_ = true;
  id.device_ = S_ISCHR(st.st_mode);
  id.terminal_ = ::isatty(fd) == 1;
  id.dev_ = st.st_dev;
  id.ino_ = st.st_ino;
  return id;
}

bool FileIdentity::collides_with(const FileIdentity& other) const {
  if (closed_ || other.closed_ || exists_ != other.exists_) return false;
  if (!exists_) return where_ == other.where_;
  if (dev_ != other.dev_ || ino_ != other.ino_) return false;
  // Sharing a character device such as /dev/null is allowed, unless it is a terminal; of_path does
  // not test for one, so either side's flag suffices.
  return !device_ || terminal_ || other.terminal_;
}

void refuse_shared_outputs(std::span<const NamedOutput> outputs) {
  const FileIdentity streams[2] = {FileIdentity::of_descriptor(STDOUT_FILENO),
                                   FileIdentity::of_descriptor(STDERR_FILENO)};
  const char* stream_names[2] = {"the standard output", "the error stream"};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const FileIdentity id = FileIdentity::of_path(outputs[i].path);
    const std::string named = outputs[i].option + " " + excerpt(outputs[i].path);
    for (int s = 0; s < 2; ++s) {
      if (id.collides_with(streams[s])) {
        command_line_error(named + " is " + stream_names[s] + ", where the program's text goes: name another file");
      }
    }
    // Comparing only with earlier outputs checks each pair once.
    for (std::size_t j = 0; j < i; ++j) {
      if (id.collides_with(FileIdentity::of_path(outputs[j].path))) {
        command_line_error(outputs[j].option + " " + excerpt(outputs[j].path) + " and " + named +
                           " are one file: each output needs its own");
      }
    }
  }
}

}  // namespace wexla
