/*
 * Finds the tightest known limit on memory and words byte counts for messages. The machine's total
 * and the address-space limit are read in turn and the smaller is kept with its description; if
 * neither can be had, the result is empty.
 */
#include "common/machine_memory.h"

#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace wexla {

std::optional<std::uint64_t> mem_total_bytes(std::string_view meminfo) {
  constexpr std::string_view key = "MemTotal:";
  // The key counts only at the start of a line; a match inside a longer name is passed over and
  // the search goes on.
  std::size_t at = meminfo.find(key);
  while (at != std::string_view::npos && at != 0 && meminfo[at - 1] != '\n') at = meminfo.find(key, at + 1);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = meminfo.substr(at + key.size());
  // If only blanks follow, find_first_not_of gives npos; min limits the cut to what is there.
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  std::uint64_t kb = 0;
  const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), kb);
  if (r.ec != std::errc() || r.ptr == rest.data()) return std::nullopt;
  if (std::string_view(r.ptr, rest.data() + rest.size() - r.ptr).rfind(" kB", 0) != 0) return std::nullopt;
  // Larger values would wrap around when multiplied by 1024.
  if (kb > UINT64_MAX / 1024) return std::nullopt;
  return kb * 1024;
}

std::optional<MemoryCeiling> memory_ceiling() {
  std::optional<MemoryCeiling> ceiling;
  std::ifstream in("/proc/meminfo");
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    if (const auto total = mem_total_bytes(text.str()))
      ceiling = MemoryCeiling{*total, "the machine's memory (MemTotal)"};
  }
  rlimit lim{};
  if (::getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
    const auto bytes = static_cast<std::uint64_t>(lim.rlim_cur);
    if (!ceiling || bytes < ceiling->bytes) ceiling = MemoryCeiling{bytes, "the address-space limit (ulimit -v)"};
  }
  return ceiling;
}

std::string byte_text(double bytes) {
  const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  int u = 0;
  // From 999.5 on, three digits would round to 1000 and "%.3g" would print "1e+03". Thus 999.7
  // bytes become "1 kB".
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
