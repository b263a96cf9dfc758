// The reference Argon2id (libargon2's argon2_ctx) as an oracle for tests, fuzzers and
// benchmarks. It lives in a shared library of its own with libargon2 linked in statically and
// hidden, so no other Argon2 in the process (a static libsodium carries one under the same
// global names) can stand in for it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tindlebox::testing {

struct ReferenceArgon2idInput {
  std::span<const std::uint8_t> password;
  std::span<const std::uint8_t> salt;
  std::span<const std::uint8_t> secret;
  std::span<const std::uint8_t> associated_data;
  std::uint32_t passes;
  std::uint32_t memory_kib;
  std::uint32_t lanes;
  std::uint32_t threads = 1;
  std::uint32_t version = 0x13;
};

// Argon2id of `input` into `tag`; libargon2's result code (0 when it succeeded).
[[gnu::visibility("default")]] int reference_argon2id(std::span<std::uint8_t> tag,
                                                      const ReferenceArgon2idInput& input);

// The same, and the memory blocks as the last pass left them (`memory` gets their bytes),
// which libargon2 otherwise wipes: what a leftover of the computation may be compared with.
[[gnu::visibility("default")]] int reference_argon2id_memory(std::span<std::uint8_t> tag,
                                                             const ReferenceArgon2idInput& input,
                                                             std::vector<std::uint8_t>& memory);

}  // namespace tindlebox::testing
