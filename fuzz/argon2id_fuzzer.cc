// Argon2id against the reference implementation (libargon2, through the oracle library). The
// first eight bytes pick the parameters, also ones Argon2 does not define (short tags and
// salts, no passes, too little memory): both must refuse the same inputs, and where they run,
// every flavour, on one thread or one per lane, must give libargon2's tag. The rest of the
// input is the salt, secret, associated data and password.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "crypto/argon2id.h"
#include "fuzz_support.h"
#include "support/argon2_oracle/argon2_oracle.h"

using namespace tindlebox;

namespace {

constexpr std::size_t kHeaderBytes = 8;

// The next `size` bytes of the input, zeros where it has run out.
std::vector<std::uint8_t> take(std::span<const std::uint8_t>& rest, std::size_t size) {
  std::vector<std::uint8_t> out(size, 0);
  const std::size_t n = std::min(size, rest.size());
  std::copy_n(rest.begin(), n, out.begin());
  rest = rest.subspan(n);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const std::uint32_t lanes = 1 + (data[0] & 7);
  const unsigned flavour_pick = (data[0] >> 3) & 3;
  const bool one_thread = (data[0] & 0x20) != 0;
  const std::uint32_t passes = data[1] % 5;  // 0 is refused
  // Up to 256 KiB; below 8 KiB per lane is refused.
  const std::uint32_t memory_kib = (data[2] | (data[3] << 8)) % 257;
  const std::size_t tag_bytes = data[4] % 70;   // under 4 is refused
  const std::size_t salt_bytes = data[5] % 70;  // under 8 is refused
  const std::size_t secret_bytes = data[6] % 65;
  const std::size_t ad_bytes = data[7] % 65;

  std::span<const std::uint8_t> rest(data + kHeaderBytes, size - kHeaderBytes);
  const auto salt = take(rest, salt_bytes);
  const auto secret = take(rest, secret_bytes);
  const auto ad = take(rest, ad_bytes);
  const auto password = take(rest, std::min<std::size_t>(rest.size(), 1024));

  std::vector<argon2::Flavour> flavours;
  for (argon2::Flavour f : argon2::kFlavours) {
    if (argon2::flavour_runs_here(f)) flavours.push_back(f);
  }
  argon2::Options options;
  options.flavour = flavours[flavour_pick % flavours.size()];
  options.max_threads = one_thread ? 1 : lanes;

  std::vector<std::uint8_t> expected(tag_bytes);
  const int reference = testing::reference_argon2id(
      expected, {password, salt, secret, ad, passes, memory_kib, lanes});
  std::vector<std::uint8_t> tag(tag_bytes);
  const argon2::Status status = argon2::hash(tag, {password, salt, secret, ad},
                                             Argon2idCost{memory_kib, passes, lanes}, options);
  if (reference != 0) {
    TB_FUZZ_CHECK(status == argon2::Status::bad_parameters);
    return 0;
  }
  TB_FUZZ_CHECK(status == argon2::Status::ok);
  TB_FUZZ_CHECK(tag == expected);
  return 0;
}
