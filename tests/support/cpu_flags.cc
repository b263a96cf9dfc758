#include "support/cpu_flags.h"

#include <fstream>
#include <sstream>
#include <string>

namespace tindlebox::testing {

bool cpu_reports(std::string_view flag) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::string word;
    while (words >> word) {
      if (word == flag) return true;
    }
    return false;
  }
  return false;
}

}  // namespace tindlebox::testing
