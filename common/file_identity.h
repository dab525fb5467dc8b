#pragma once
// Which file a path names, judged by the file and not by its spelling, so
// that a program can refuse, before any work, two outputs that would land in
// one file (or an output over one of its inputs).
//
// An existing file is its device and inode: "a.svg", "./a.svg", "d/../a.svg",
// a hard or symbolic link to it, and /dev/stdout or /proc/self/fd/1 when it
// is the standard output, all name one file. A file that does not exist yet
// is the canonical path of its folder and its name (a dangling symbolic link
// is followed to the name it points to): "./b.svg" and "b.svg" are one file
// before either is created. A folder that does not exist either is taken as
// written, made absolute.
//
// A character device (/dev/null, /dev/full) keeps no file that two outputs
// could spoil: it collides only with a standard stream that is a terminal,
// where a picture would run into the table.
#include <sys/types.h>

#include <span>
#include <string>

namespace wexla {

class FileIdentity {
public:
  static FileIdentity of_path(const std::string& path);
  // The file open on `fd`; an identity that matches nothing when fd is closed.
  static FileIdentity of_descriptor(int fd);

  // Whether writing to both would mix their bytes in one file.
  bool collides_with(const FileIdentity& other) const;

private:
  bool exists_ = false;
  bool closed_ = false;    // a closed descriptor: matches nothing
  bool device_ = false;    // a character device
  bool terminal_ = false;  // known to be a terminal (of_descriptor)
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::string where_;  // not existing: canonical folder + "/" + name
};

// An output of a run as the command line names it.
struct NamedOutput {
  std::string option;  // "--svg-spectrum", "--svg-wavefunction 3"
  std::string path;
};

// The name a file written through `path` lands on: `path` itself, or, when
// its last component is a symbolic link, the name the links lead to (at most
// 40 of them, each relative target taken in its link's folder; the folders
// on the way are left as written, for the system to resolve).
std::string final_link_target(const std::string& path);

// Refuses through io_error("command line", ...) (status 2) two outputs that
// are one file, naming both options and paths, and an output that is the
// standard output or the error stream, where the program's text goes.
void refuse_shared_outputs(std::span<const NamedOutput> outputs);

}  // namespace wexla
