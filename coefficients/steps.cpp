/*
 * Reads up to kl records and files each under its own step number, noting the first repeat and the
 * first step out of range on the way. Reading goes on after such a finding, and the verdict falls
 * only once kl records are in. The caller's scratch column doubles as the "seen" table, from which
 * the lowest missing step is then found.
 */
#include "coefficients/steps.h"

#include <algorithm>
#include <string>

#include "common/fatal.h"

namespace wexla {

std::int32_t read_steps(CoefficientReader& reader, std::int32_t kl, const StepColumns& out) {
  if (kl < 1) return 0;
  // Steps the spans can hold; a kl beyond them cannot be held once each.
  const std::int64_t held =
      std::min({static_cast<std::int64_t>(kl), static_cast<std::int64_t>(out.alpha.size()),
                static_cast<std::int64_t>(out.sk.size()), static_cast<std::int64_t>(out.record_of.size())});
  // Record numbers start at 1, so 0 can mark a step not met yet; values left from an earlier call
  // would look like repeats.
  for (std::int64_t k = 1; k <= held; ++k) out.record_of[k - 1] = 0;
  std::int32_t repeated = 0;     // first step met a second time
  std::int32_t repeated_in = 0;  // the records that held it
  std::int32_t repeated_first = 0;
  std::int64_t outside = 0;     // the step number of the first record outside 1..kl
  std::int32_t outside_in = 0;  // that record
  std::int32_t n = 0;
  while (n < kl) {
    const auto record = reader.next();
    // A clean end returns before the checks below, so a count under kl does not vouch for distinct
    // steps.
    if (!record) return n;
    ++n;
    const std::int64_t k = record->k;
    if (k < 1 || k > held) {
      if (outside_in == 0) {
        outside = k;
        outside_in = n;
      }
      continue;
    }
    const auto at = static_cast<std::size_t>(k - 1);
    // Must run before record_of is overwritten, which still names the earlier record: step 5 in
    // records 5 and 6 gives repeated_first = 5, repeated_in = 6.
    if (out.record_of[at] != 0 && repeated == 0) {
      repeated = static_cast<std::int32_t>(k);
      repeated_first = out.record_of[at];
      repeated_in = n;
    }
    out.record_of[at] = n;
    out.alpha[at] = record->alpha;
    if (at < out.beta.size()) out.beta[at] = record->beta;
    out.sk[at] = record->sk;
  }
  if (repeated == 0 && outside_in == 0) return n;  // kl records, kl distinct steps: each once

  std::int64_t missing = 0;
  for (std::int64_t k = 1; k <= held && missing == 0; ++k) {
    if (out.record_of[k - 1] == 0) missing = k;
  }
  // With kl = 6 and spans of 4, steps 1 to 4 may all be there; step 5 is then the lowest one
  // missing.
  if (missing == 0 && held < kl) missing = held + 1;
  std::string what;
  if (outside_in != 0) {
    what = "record " + std::to_string(outside_in) + ": step number k = " + std::to_string(outside) +
           ", expected 1 to " + std::to_string(held) + (held < kl ? " (the steps the arrays hold)" : " (kl)") + "; ";
  }
  what += "the first " + std::to_string(kl) + " records do not hold each step 1 to " + std::to_string(kl) + " once:";
  if (missing != 0) what += " step " + std::to_string(missing) + " is missing";
  if (repeated != 0) {
    what += std::string(missing != 0 ? "," : "") + " step " + std::to_string(repeated) + " is repeated (records " +
            std::to_string(repeated_first) + " and " + std::to_string(repeated_in) + ")";
  }
  io_error(reader.name(), what);
}

}  // namespace wexla
