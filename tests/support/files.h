#pragma once
// Whole files for the tests: read as bytes or as lines, written in one go.
#include <map>
#include <string>
#include <vector>

namespace wexla::testing {

// The bytes of `path`; a file that cannot be opened or read (missing, a folder)
// reads as "".
std::string read_file(const std::string& path);

// The lines of `path` without their line ends; none when it cannot be read.
std::vector<std::string> read_lines(const std::string& path);

// The lines of `text`, split at '\n' (a last line without one counts).
std::vector<std::string> lines_of(const std::string& text);

// What a folder holds, hidden names included: each name with the bytes of a
// regular file, "<folder>", "<fifo>", "<link to TARGET>" or "<other>". Two
// snapshots compare equal when a run left the folder as it found it (no new
// file, no partial file, every earlier byte in place). Not recursive; a
// folder that is missing holds nothing.
std::map<std::string, std::string> folder_contents(const std::string& dir);

// Replaces `path` by `bytes`; throws std::runtime_error naming the path when it
// cannot be written.
void write_file(const std::string& path, const std::string& bytes);

}  // namespace wexla::testing
