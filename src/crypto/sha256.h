// SHA-256 (FIPS 180-4) of a message given in pieces, for checksums over secret bytes: the hash
// state is wiped before the call returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace tindlebox {

inline constexpr std::size_t kSha256Bytes = 32;

// The digest of the concatenation of `pieces` into `digest`. Cannot fail.
void sha256(std::span<std::uint8_t, kSha256Bytes> digest,
            std::initializer_list<std::span<const std::uint8_t>> pieces);

}  // namespace tindlebox
