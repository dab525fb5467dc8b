#pragma once
// The memory a run may take: at most what the machine and the process's
// limits allow (memory_ceiling), and of that what the machine can give now
// (memory_available). A program compares its estimate with the ceiling
// before the work, rather than fail minutes into a run, and sizes what it may
// choose (the kept Lanczos vectors, lanczos/storage.h) by what is available.
//
// The limits read: the machine's memory (MemTotal of /proc/meminfo), the
// process's address-space limit (RLIMIT_AS, `ulimit -v`) and the memory limit
// of its control group (memory.max of cgroup v2, memory.limit_in_bytes of v1,
// for the group /proc/self/cgroup names). What is available: MemAvailable of
// /proc/meminfo (free memory and what the system can reclaim without
// swapping), the control group's limit less its usage, the address-space
// limit less the process's mappings (VmSize), each where it can be read, and
// never more than the ceiling.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wexla {

struct MemoryCeiling {
  std::uint64_t bytes = 0;
  // What the bytes are, for a message: "the machine's memory (MemTotal)",
  // "the address-space limit (ulimit -v)" or "the memory limit of the
  // control group (cgroup)"; for memory_available, "the available memory
  // (MemAvailable)" and the others' remainders.
  const char* what = "";
};

// The smallest of the limits that can be read; none when none can.
std::optional<MemoryCeiling> memory_ceiling();

// What the machine can give the process now, at most memory_ceiling(); none
// when nothing can be read.
std::optional<MemoryCeiling> memory_available();

// The value of the line "KEY:" (as "MemTotal", "MemAvailable") in the text
// of /proc/meminfo, bytes; none when the line is missing or malformed.
std::optional<std::uint64_t> meminfo_bytes(std::string_view meminfo, std::string_view key);
inline std::optional<std::uint64_t> mem_total_bytes(std::string_view meminfo) {
  return meminfo_bytes(meminfo, "MemTotal");
}

// The folder of the process's memory control group under /sys/fs/cgroup, from
// the text of /proc/self/cgroup ("0::/a/b": "/sys/fs/cgroup/a/b", cgroup v2;
// "4:memory:/a": "/sys/fs/cgroup/memory/a", v1, which comes first where both
// are listed) and whether it is v2; none when no line names one.
struct CgroupFolder {
  std::string path;
  bool v2 = false;
};
std::optional<CgroupFolder> memory_cgroup(std::string_view proc_self_cgroup);

// A limit file's value in bytes: none for "max" (v2) and for the values of
// 2^62 and above that v1 writes for no limit, or for a malformed text.
std::optional<std::uint64_t> cgroup_limit_bytes(std::string_view text);

// A size in bytes for a message, three digits: "512 kB", "1.07 GB", "23.4 GB"
// (decimal units).
std::string byte_text(double bytes);

}  // namespace wexla
