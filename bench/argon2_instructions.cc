// One Argon2id at the creation cost (128 MiB, 4 passes, 2 lanes) and nothing else, for counting
// the instructions it executes under qemu-user with bench/qemu_instruction_count.c
// (./run instructions): `ours [FLAVOUR]` is this library's on one thread (the fastest flavour
// unless one is named), `libsodium` is crypto_pwhash (one lane, the most it can do). With
// --small first, at 4 MiB and 2 passes (2 lanes), which scripts/check-instruction-count counts
// in a few seconds.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "crypto/argon2id.h"
#include "vault/records.h"

namespace {

constexpr std::string_view kPassword = "correct horse battery staple";
constexpr std::array<std::uint8_t, 16> kSalt = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
                                                0x88, 0x89, 0x8a, 0x8b, 0x8c, 0x8d, 0x8e, 0x8f};

int usage() {
  std::fputs(
      "usage: tb_argon2_instructions [--small] ours [portable|ssse3|avx2|avx512|neon] | "
      "libsodium\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tindlebox;
  Argon2idCost cost{kCreationKdfParams.memory_kib, kCreationKdfParams.iterations,
                    kCreationKdfParams.parallelism};
  if (argc >= 2 && std::strcmp(argv[1], "--small") == 0) {
    cost = Argon2idCost{4096, 2, kCreationKdfParams.parallelism};
    --argc;
    ++argv;
  }
  std::array<std::uint8_t, 32> tag{};
  if (argc >= 2 && std::strcmp(argv[1], "libsodium") == 0 && argc == 2) {
    if (sodium_init() < 0 ||
        crypto_pwhash(tag.data(), tag.size(), kPassword.data(), kPassword.size(), kSalt.data(),
                      cost.iterations, std::size_t{cost.memory_kib} * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
      std::fputs("crypto_pwhash failed\n", stderr);
      return 1;
    }
  } else if (argc >= 2 && std::strcmp(argv[1], "ours") == 0 && argc <= 3) {
    argon2::Options options;
    options.max_threads = 1;
    if (argc == 3) {
      bool known = false;
      for (argon2::Flavour f : argon2::kFlavours) {
        if (std::strcmp(argv[2], argon2::flavour_name(f)) == 0) {
          options.flavour = f;
          known = true;
        }
      }
      if (!known) return usage();
    }
    const std::span<const std::uint8_t> password(
        reinterpret_cast<const std::uint8_t*>(kPassword.data()), kPassword.size());
    if (argon2::hash(tag, {password, kSalt}, cost, options) != argon2::Status::ok) {
      std::fputs("argon2::hash failed\n", stderr);
      return 1;
    }
  } else {
    return usage();
  }
  for (std::uint8_t b : tag) std::printf("%02x", b);
  std::printf("\n");
  return 0;
}
