// The CPU's own account of its instruction sets (the "flags" line of /proc/cpuinfo), apart
// from the library's detection, for tests that check which code paths it picks or runs.
#pragma once

#include <string_view>

namespace tindlebox::testing {

// True when /proc/cpuinfo lists `flag` ("avx2", "ssse3", "avx512f"); false where it cannot be
// read.
bool cpu_reports(std::string_view flag);

}  // namespace tindlebox::testing
