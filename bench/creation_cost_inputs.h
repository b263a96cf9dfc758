// The inputs of the benchmarks that time one Argon2id at the creation cost (128 MiB, 4 passes,
// 2 lanes): one password and salt, so that their figures can be set side by side.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "crypto/argon2id.h"
#include "vault/records.h"

namespace tindlebox::bench {

inline constexpr std::string_view kPasswordText = "correct horse battery staple";
inline const std::span<const std::uint8_t> kPassword(
    reinterpret_cast<const std::uint8_t*>(kPasswordText.data()), kPasswordText.size());
inline constexpr std::array<std::uint8_t, 16> kSalt = {
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x8b, 0x8c, 0x8d, 0x8e, 0x8f};
inline constexpr Argon2idCost kCost{kCreationKdfParams.memory_kib, kCreationKdfParams.iterations,
                                    kCreationKdfParams.parallelism};

}  // namespace tindlebox::bench
