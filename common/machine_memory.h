#pragma once
// The memory a run may take at most: the machine's memory (MemTotal of
// /proc/meminfo) or, when one is set and smaller, the process's address-space
// limit (RLIMIT_AS, `ulimit -v`). A program compares its estimate with it
// before the work, rather than fail minutes into a run.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wexla {

struct MemoryCeiling {
  std::uint64_t bytes = 0;
  // What the bytes are, for a message: "the machine's memory (MemTotal)" or
  // "the address-space limit (ulimit -v)".
  const char* what = "";
};

// The smaller of the two that can be read; none when neither can.
std::optional<MemoryCeiling> memory_ceiling();

// The value of "MemTotal:" in the text of /proc/meminfo, bytes; none when the
// line is missing or malformed.
std::optional<std::uint64_t> mem_total_bytes(std::string_view meminfo);

// A size in bytes for a message, three digits: "512 kB", "1.07 GB", "23.4 GB"
// (decimal units).
std::string byte_text(double bytes);

}  // namespace wexla
