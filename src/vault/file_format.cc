// Encoding, reading, sealing and opening of the vault file. The seal builds the whole file in
// one allocation: the padded plaintext is laid out at the ciphertext offset and encrypted in
// place, so a seal needs little more memory than the file it returns. The opening checks the
// tag first and then decrypts the JSON text a window at a time while the records are built
// from it, so it needs little more memory than the records.
#include "vault/file_format.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "base/messages.h"
#include "bytes/byte_reader.h"
#include "bytes/byte_writer.h"
#include "crypto/aead.h"
#include "platform/declassify.h"
#include "platform/random.h"
#include "platform/secret.h"
#include "platform/wipe.h"
#include "vault/records_json.h"

namespace tindlebox {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'T', 'I', 'N', 'D', 'L', 'B', '0', '1'};
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::size_t kLengthPrefixBytes = 8;
constexpr std::size_t kMaxCiphertextBytes = kPaddingBuckets.back() + kAeadTagBytes;
constexpr std::size_t kMaxJsonBytes = kPaddingBuckets.back() - kLengthPrefixBytes;
constexpr std::uint64_t kPayloadSchema = 1;
// How much plaintext an opening decrypts at a time: the records are built from it as it goes.
constexpr std::size_t kOpenWindowBytes = 64 * 1024;
static_assert(kOpenWindowBytes % AeadPieceOpener::kBlockBytes == 0);

static_assert(kHeaderBytes + kAeadNonceBytes + 8 == kCiphertextOffset);
static_assert(kMinFileBytes == kCiphertextOffset + kAeadTagBytes);
static_assert(kMaxFileBytes == kCiphertextOffset + kMaxCiphertextBytes);

bool write_header_prefix(ByteWriter& out, const VaultHeader& header) {
  if (!out.write_bytes(kMagic)) return false;
  if (!out.write_u16(kFormatVersion)) return false;
  if (!out.write_u16(header.reserved)) return false;
  if (!out.write_u32(header.kdf_params.memory_kib)) return false;
  if (!out.write_u32(header.kdf_params.iterations)) return false;
  if (!out.write_u32(header.kdf_params.parallelism)) return false;
  if (!out.write_bytes(header.vault_id)) return false;
  if (!out.write_bytes(header.kdf_salt)) return false;
  if (!out.write_bytes(header.hkdf_salt)) return false;
  return true;
}

// Wipes the plaintext laid into the file buffer unless the seal got as far as encrypting it.
class PlaintextGuard {
 public:
  explicit PlaintextGuard(std::span<std::uint8_t> plaintext) : plaintext_(plaintext) {}
  ~PlaintextGuard() {
    if (!plaintext_.empty()) secure_wipe(plaintext_.data(), plaintext_.size());
  }
  void release() { plaintext_ = {}; }
  PlaintextGuard(const PlaintextGuard&) = delete;
  PlaintextGuard& operator=(const PlaintextGuard&) = delete;

 private:
  std::span<std::uint8_t> plaintext_;
};

// The JSON text of an opened payload, decrypted one window at a time as the reader asks for
// it. The window is the only plaintext there is; it is wiped when the pieces go away.
class PayloadPieces final : public JsonPieces {
 public:
  PayloadPieces(const AeadPieceOpener& opener, std::size_t window_bytes)
      : opener_(opener), window_(window_bytes) {}

  // The first window of the plaintext, decrypted: it holds the length field.
  std::span<const std::uint8_t> first_window() {
    decrypt_window(0);
    return window_;
  }

  // From now on the pieces are plaintext bytes [start, start + length).
  void set_text(std::size_t start, std::size_t length) {
    next_ = start;
    end_ = start + length;
  }

  std::span<const std::uint8_t> next() override {
    if (next_ >= end_) return {};
    const std::size_t window_start = next_ - next_ % window_.size();
    if (window_start != decrypted_at_) decrypt_window(window_start);
    const std::size_t from = next_ - window_start;
    const std::size_t to = std::min(window_.size(), end_ - window_start);
    next_ = window_start + to;
    return std::span<const std::uint8_t>(window_).subspan(from, to - from);
  }

 private:
  void decrypt_window(std::size_t start) {
    const std::size_t length = std::min(window_.size(), opener_.plaintext_size() - start);
    opener_.decrypt(start, std::span<std::uint8_t>(window_).first(length));
    // The records are what the summary hands to the app; the secrets among them (the phrases)
    // are sealed again each on its own, so the JSON may be read by ordinary, branching code.
    declassify(window_.data(), length);
    decrypted_at_ = start;
  }

  const AeadPieceOpener& opener_;
  SecretBytes window_;
  std::size_t decrypted_at_ = static_cast<std::size_t>(-1);
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

}  // namespace

// The layouts fill their arrays exactly; anything else is a bug.
std::array<std::uint8_t, kHeaderPrefixBytes> encode_header_prefix(const VaultHeader& header) {
  std::array<std::uint8_t, kHeaderPrefixBytes> bytes{};
  ByteWriter out(bytes);
  if (!write_header_prefix(out, header)) std::abort();
  if (out.remaining() != 0) std::abort();
  return bytes;
}

std::array<std::uint8_t, kHeaderBytes> encode_header(const VaultHeader& header) {
  std::array<std::uint8_t, kHeaderBytes> bytes{};
  ByteWriter out(bytes);
  if (!write_header_prefix(out, header)) std::abort();
  if (!out.write_bytes(header.wrap_nonce)) std::abort();
  if (!out.write_bytes(header.wrapped_dek)) std::abort();
  if (out.remaining() != 0) std::abort();
  return bytes;
}

Result<SealedFile> parse_vault_file(std::span<const std::uint8_t> file) {
  TB_ASSIGN_OR_RETURN(
      SealedFile sealed,
      parse_vault_start(file.first(std::min(file.size(), kCiphertextOffset)), file.size()));
  sealed.ciphertext = file.subspan(kCiphertextOffset);
  return sealed;
}

Result<SealedFile> parse_vault_start(std::span<const std::uint8_t> start, std::uint64_t file_size) {
  ByteReader in(start);
  SealedFile sealed;
  VaultHeader& h = sealed.header;
  std::span<const std::uint8_t> magic;
  std::uint16_t version = 0;
  std::uint64_t ciphertext_length = 0;

  if (file_size < kMinFileBytes || file_size > kMaxFileBytes) return CoreError::InvalidFormat();
  if (!in.read_bytes(kMagic.size(), &magic)) return CoreError::InvalidFormat();
  if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) return CoreError::InvalidFormat();
  if (!in.read_u16(&version)) return CoreError::InvalidFormat();
  if (version != kFormatVersion) return CoreError::UnsupportedVersion();
  if (!in.read_u16(&h.reserved)) return CoreError::InvalidFormat();  // every value is accepted
  if (!in.read_u32(&h.kdf_params.memory_kib)) return CoreError::InvalidFormat();
  if (!in.read_u32(&h.kdf_params.iterations)) return CoreError::InvalidFormat();
  if (!in.read_u32(&h.kdf_params.parallelism)) return CoreError::InvalidFormat();
  TB_TRY(check_kdf_params(h.kdf_params));
  if (!in.read_array(&h.vault_id)) return CoreError::InvalidFormat();
  if (!in.read_array(&h.kdf_salt)) return CoreError::InvalidFormat();
  if (!in.read_array(&h.hkdf_salt)) return CoreError::InvalidFormat();
  if (!in.read_array(&h.wrap_nonce)) return CoreError::InvalidFormat();
  if (!in.read_array(&h.wrapped_dek)) return CoreError::InvalidFormat();
  if (!in.read_array(&sealed.payload_nonce)) return CoreError::InvalidFormat();
  if (!in.read_u64(&ciphertext_length)) return CoreError::InvalidFormat();
  if (ciphertext_length < kAeadTagBytes) return CoreError::InvalidFormat();
  if (ciphertext_length > kMaxCiphertextBytes) return CoreError::InvalidFormat();
  // 64-bit comparisons, file_size being at least kMinFileBytes.
  if (ciphertext_length != file_size - kCiphertextOffset) return CoreError::InvalidFormat();
  return sealed;
}

Result<VaultData> open_payload(const SealedFile& sealed, std::span<const std::uint8_t, 32> dek,
                               const EntrySink* sink) {
  const Key32 key(dek);
  const std::array<std::uint8_t, kHeaderBytes> header = encode_header(sealed.header);
  AeadPieceOpener opener(sealed.ciphertext, header, sealed.payload_nonce, key.span());
  if (!opener.verify()) return CoreError::Tampered();
  const std::size_t plaintext_length = opener.plaintext_size();
  if (plaintext_length < kLengthPrefixBytes) return CoreError::InvalidFormat();

  try {
    PayloadPieces pieces(opener, std::min(plaintext_length, kOpenWindowBytes));
    std::uint64_t json_length = 0;
    ByteReader length_field(pieces.first_window().first(kLengthPrefixBytes));
    if (!length_field.read_u64(&json_length)) std::abort();
    // Checked in 64 bits before it becomes a size_t.
    if (json_length == 0 || json_length > plaintext_length - kLengthPrefixBytes) {
      return CoreError::InvalidFormat();
    }
    pieces.set_text(kLengthPrefixBytes, static_cast<std::size_t>(json_length));
    Result<VaultData> vault = read_vault_json(pieces, kMaxEntries, sink);
    if (!vault.ok()) {
      if (vault.error().kind() == ErrorKind::Internal) return vault.take_error();
      return CoreError::InvalidFormat();
    }
    if (vault.value().schema != kPayloadSchema) return CoreError::InvalidFormat();
    if (vault.value().entries.size() > kMaxEntries) return CoreError::InvalidFormat();
    // The bytes after the JSON text are padding and are not even decrypted.
    return vault;
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  }
}

Result<std::vector<std::uint8_t>> seal_vault(const OpenVault& open_vault) {
  const std::size_t json_length = vault_json_size(open_vault.records);
  if (json_length > kMaxJsonBytes) {
    return CoreError::InvalidInput(detail_text::kVaultTooLarge);
  }
  const std::size_t bucket = *std::find_if(
      kPaddingBuckets.begin(), kPaddingBuckets.end(),
      [json_length](std::size_t size) { return size >= kLengthPrefixBytes + json_length; });

  std::vector<std::uint8_t> file;
  try {
    file.resize(kCiphertextOffset + bucket + kAeadTagBytes);
  } catch (const std::bad_alloc&) {
    return CoreError::Internal();
  }
  // The file was sized for exactly these fields; a write that does not fit is a bug.
  const std::array<std::uint8_t, kHeaderBytes> header = encode_header(open_vault.header);
  ByteWriter out(file);
  std::span<std::uint8_t> nonce;
  std::span<std::uint8_t> sealed;
  if (!out.write_bytes(header)) std::abort();
  if (!out.take(kAeadNonceBytes, &nonce)) std::abort();
  if (!out.write_u64(bucket + kAeadTagBytes)) std::abort();
  if (!out.take(bucket + kAeadTagBytes, &sealed)) std::abort();
  if (out.remaining() != 0) std::abort();

  const std::span<std::uint8_t> plaintext = sealed.first(bucket);
  PlaintextGuard guard(plaintext);
  ByteWriter payload(plaintext);
  std::span<std::uint8_t> json;
  std::span<std::uint8_t> padding;
  if (!payload.write_u64(json_length)) std::abort();
  if (!payload.take(json_length, &json)) std::abort();
  if (!payload.take(payload.remaining(), &padding)) std::abort();
  write_vault_json_into(open_vault.records, json);
  if (!padding.empty()) TB_TRY(fill_random(padding));
  TB_TRY(fill_random(nonce));

  const Key32 key(open_vault.dek);
  TB_TRY(aead_seal(sealed, plaintext, header, nonce.first<kAeadNonceBytes>(), key.span()));
  guard.release();
  return file;
}

}  // namespace tindlebox
