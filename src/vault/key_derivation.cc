// derive_kek, wrap_dek, unwrap_dek. The Argon2id output, the key material block and the
// pseudorandom key are SecretArrays, wiped on every path out of derive_kek.
#include "vault/key_derivation.h"

#include <cstdlib>
#include <string_view>

#include "base/messages.h"
#include "bytes/byte_writer.h"
#include "crypto/aead.h"
#include "crypto/kdf.h"
#include "platform/register_wipe.h"
#include "vault/file_format.h"

namespace tindlebox {
namespace {

// HKDF info of the KEK: names the application and the purpose, and carries the version.
constexpr std::string_view kKekLabel = "tindlebox/vault/kek-derive/v1";
static_assert(kKekLabel.size() == 29);

constexpr std::size_t kMinPasswordBytes = 12;
constexpr std::size_t kMaxPasswordBytes = 1024;

// The input key material of HKDF: length-prefixed pieces, so that no split of the bytes between
// the two factors can collide. Fills `out` exactly.
bool write_key_material(ByteWriter& out, const SecretArray<32>& stretched,
                        const RecoveryKey& recovery_key) {
  if (!out.write_u32(static_cast<std::uint32_t>(stretched.size()))) return false;
  if (!out.write_bytes(stretched.span())) return false;
  if (!out.write_u32(static_cast<std::uint32_t>(recovery_key.size()))) return false;
  if (!out.write_bytes(recovery_key.span())) return false;
  return out.remaining() == 0;
}

}  // namespace

Result<Key32> derive_kek(std::span<const std::uint8_t> password, const RecoveryKey& recovery_key,
                         const VaultHeader& header) {
  // The KEK and what it is made from pass through the vector registers.
  const VectorRegisterWipe wipe_on_return;
  if (password.size() < kMinPasswordBytes || password.size() > kMaxPasswordBytes) {
    return CoreError::InvalidInput(detail_text::kPasswordLength);
  }
  // The range check comes before Argon2id obtains any memory, so absurd costs cost nothing.
  TB_TRY(check_kdf_params(header.kdf_params));

  // Every buffer is taken before the first secret byte is copied: taking one is a call, which
  // may save registers that hold key bytes onto the stack.
  SecretArray<32> stretched;
  SecretArray<4 + 32 + 4 + 32> block;
  SecretArray<32> prk;
  Key32 kek;
  const KdfParams& p = header.kdf_params;
  TB_TRY(argon2id(stretched.span(), password, header.kdf_salt,
                  Argon2idCost{p.memory_kib, p.iterations, p.parallelism}));

  ByteWriter block_out(block.span());
  if (!write_key_material(block_out, stretched, recovery_key)) std::abort();  // sized above

  hkdf_sha256_extract(prk.span(), header.hkdf_salt, block.span());
  const auto info = std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(kKekLabel.data()), kKekLabel.size());
  TB_TRY(hkdf_sha256_expand(kek.span(), prk.span(), info));
  return kek;
}

Result<std::array<std::uint8_t, 48>> wrap_dek(const Key32& kek, const Key32& dek,
                                              const VaultHeader& header) {
  const auto prefix = encode_header_prefix(header);
  std::array<std::uint8_t, 48> wrapped{};
  TB_TRY(aead_seal(wrapped, dek.span(), prefix, header.wrap_nonce, kek.span()));
  return wrapped;
}

Result<Key32> unwrap_dek(const Key32& kek, const VaultHeader& header) {
  const auto prefix = encode_header_prefix(header);
  // wrapped_dek is 48 bytes by type, so a verified plaintext is always the 32 bytes of a DEK;
  // it is opened straight into the Key32 that is returned (zeroed when the tag fails).
  Key32 dek;
  if (!aead_open(dek.span(), header.wrapped_dek, prefix, header.wrap_nonce, kek.span())) {
    return CoreError::WrongCredentials();
  }
  return dek;
}

}  // namespace tindlebox
