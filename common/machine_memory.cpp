/*
 * Works out how much memory the process may use by reading text under /proc and /sys/fs/cgroup,
 * asking getrlimit, and keeping the smallest figure together with its label. File reading is
 * separate from parsing, so the parsers work on any text handed to them. A source that cannot be
 * read or parsed gives nullopt and drops out of the comparison instead of failing the call.
 * Nothing is cached: each call reads its sources again, so two calls can give different figures.
 */
#include "common/machine_memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace wexla {
namespace {

// Reads to the end of the stream without asking for a size first, since files under /proc commonly
// report a size of zero. An empty file gives an empty string, not nullopt.
std::optional<std::string> file_text(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The limit and the usage of the process's memory control group.
struct CgroupMemory {
  std::optional<std::uint64_t> limit, usage;
};

// Limit and usage are read independently: a limit of "max" leaves limit unset while usage can
// still hold a number.
CgroupMemory cgroup_memory() {
  CgroupMemory m;
  const auto self = file_text("/proc/self/cgroup");
  if (!self) return m;
  const auto folder = memory_cgroup(*self);
  if (!folder) return m;
  const std::string limit = folder->path + (folder->v2 ? "/memory.max" : "/memory.limit_in_bytes");
  const std::string usage = folder->path + (folder->v2 ? "/memory.current" : "/memory.usage_in_bytes");
  if (const auto text = file_text(limit)) m.limit = cgroup_limit_bytes(*text);
  if (const auto text = file_text(usage)) {
    std::uint64_t bytes = 0;
    // Parsing may stop early here, because the number is followed by a newline.
    const auto r = std::from_chars(text->data(), text->data() + text->size(), bytes);
    if (r.ec == std::errc() && r.ptr != text->data()) m.usage = bytes;
  }
  return m;
}

std::optional<std::uint64_t> address_space_limit() {
  rlimit lim{};
  // rlim_cur is the soft limit, the one in force. RLIM_INFINITY has to become nullopt, or it would
  // pass for a real byte count.
  if (::getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(lim.rlim_cur);
}

// On a tie the earlier entry and its label stay. The pointer is stored without copying the text,
// so it must outlive the result, as a string literal does.
void keep_smaller(std::optional<MemoryCeiling>& ceiling, std::uint64_t bytes, const char* what) {
  if (!ceiling || bytes < ceiling->bytes) ceiling = MemoryCeiling{bytes, what};
}

}  // namespace

std::optional<std::uint64_t> meminfo_bytes(std::string_view meminfo, std::string_view key) {
  std::size_t at = meminfo.find(key);
  // The key must open a line and end at the colon: a search for "Cached" passes over
  // "SwapCached:".
  auto whole_line_key = [&](std::size_t i) {
    return (i == 0 || meminfo[i - 1] == '\n') && meminfo.substr(i + key.size(), 1) == ":";
  };
  while (at != std::string_view::npos && !whole_line_key(at)) at = meminfo.find(key, at + 1);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = meminfo.substr(at + key.size() + 1);
  // Tabs are skipped too, because /proc/self/status puts one after the colon.
  rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
  std::uint64_t kb = 0;
  const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), kb);
  if (r.ec != std::errc() || r.ptr == rest.data()) return std::nullopt;
  if (std::string_view(r.ptr, rest.data() + rest.size() - r.ptr).rfind(" kB", 0) != 0) return std::nullopt;
  // Checked before multiplying, as the product would otherwise wrap round to a small value.
  if (kb > UINT64_MAX / 1024) return std::nullopt;
  return kb * 1024;
}

std::optional<CgroupFolder> memory_cgroup(std::string_view text) {
  std::optional<CgroupFolder> v2;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // hierarchy-ID:controller-list:path
    const std::size_t a = line.find(':');
    // The first two colons split the line, so a path may contain colons itself.
    const std::size_t b = a == std::string_view::npos ? a : line.find(':', a + 1);
    if (b == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(a + 1, b - a - 1);
    const std::string_view path = line.substr(b + 1);
    if (path.empty() || path[0] != '/') continue;
    // The root group adds nothing: "0::/" gives "/sys/fs/cgroup", ready for "/memory.max" to be
    // appended.
    const std::string tail = path == "/" ? "" : std::string(path);
    if (line.substr(0, a) == "0" && controllers.empty()) {
      // Remembered rather than returned, since a later line may still name a v1 memory controller,
      // which wins.
      v2 = CgroupFolder{"/sys/fs/cgroup" + tail, true};
      continue;
    }
    std::string_view list = controllers;
    while (!list.empty()) {
      const std::size_t comma = std::min(list.find(','), list.size());
      if (list.substr(0, comma) == "memory") return CgroupFolder{"/sys/fs/cgroup/memory" + tail, false};
      list.remove_prefix(std::min(comma + 1, list.size()));
    }
  }
  return v2;
}

std::optional<std::uint64_t> cgroup_limit_bytes(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  if (text == "max") return std::nullopt;
  std::uint64_t bytes = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), bytes);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  if (bytes >= (std::uint64_t{1} << 62)) return std::nullopt;
  return bytes;
}

std::optional<MemoryCeiling> memory_ceiling() {
  std::optional<MemoryCeiling> ceiling;
  if (const auto meminfo = file_text("/proc/meminfo"))
    if (const auto total = mem_total_bytes(*meminfo))
      ceiling = MemoryCeiling{*total, "the machine's memory (MemTotal)"};
  if (const auto as = address_space_limit()) keep_smaller(ceiling, *as, "the address-space limit (ulimit -v)");
  if (const auto limit = cgroup_memory().limit)
    keep_smaller(ceiling, *limit, "the memory limit of the control group (cgroup)");
  return ceiling;
}

std::optional<MemoryCeiling> memory_available() {
  std::optional<MemoryCeiling> available;
  if (const auto meminfo = file_text("/proc/meminfo"))
    if (const auto bytes = meminfo_bytes(*meminfo, "MemAvailable"))
      available = MemoryCeiling{*bytes, "the available memory (MemAvailable)"};
  const CgroupMemory group = cgroup_memory();
  // The min keeps the unsigned subtraction from wrapping: 3 GB used of a 2 GB limit gives 0. An
  // unreadable usage counts as 0.
  if (group.limit)
    keep_smaller(available, *group.limit - std::min(*group.limit, group.usage.value_or(0)),
                 "the control group's limit less its usage (cgroup)");
  if (const auto as = address_space_limit()) {
    std::uint64_t mapped = 0;
    if (const auto status = file_text("/proc/self/status")) mapped = meminfo_bytes(*status, "VmSize").value_or(0);
    keep_smaller(available, *as - std::min(*as, mapped), "the address-space limit less the mappings (ulimit -v)");
  }
  // Matters when a source is missing: without MemAvailable, a group remainder of 8 GB on a 4 GB
  // machine is lowered to MemTotal here.
  if (const auto ceiling = memory_ceiling())
    if (available && ceiling->bytes < available->bytes) available = ceiling;
  return available;
}

std::string byte_text(double bytes) {
  const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  int u = 0;
  // The threshold is 999.5 because %.3g would print such values as "1e+03": 999700 bytes become
  // 999.7 kB, then 0.9997 MB, printed as "1 MB".
  while (bytes >= 999.5 && u < 6) {
    bytes /= 1000.0;
    ++u;
  }
  char buf[32];
  if (u == 0) {
    std::snprintf(buf, sizeof buf, "%.0f bytes", bytes);
  } else {
    std::snprintf(buf, sizeof buf, "%.3g %s", bytes, units[u]);
  }
  return buf;
}

}  // namespace wexla
