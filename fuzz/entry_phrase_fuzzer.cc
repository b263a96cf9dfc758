// open_entry_phrase under the fixed key and vault id. The first input byte picks one of three
// uses of the rest:
//   0: an Entry carved from the input (id, chain_id, phrase_nonce, phrase_ciphertext, split at
//      0xFF bytes, which UTF-8 texts read from a payload never contain);
//   1: a valid seal, its four fields then edited by the input (3-byte edits); it must open to
//      its phrase exactly when no field changed, and fail otherwise;
//   2: id, chain_id and phrase carved from the input, sealed and opened again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bytes/base64.h"
#include "entries/phrase_seal.h"
#include "fuzz_support.h"
#include "text/utf8.h"

using namespace tindlebox;

namespace {

constexpr char kSeparator = '\xff';
constexpr std::string_view kId = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kChain = "bitcoin";
constexpr std::string_view kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
    "about";

std::span<const std::uint8_t, 16> vault_id() {
  static const VaultHeader header = fuzz::fixed_header();
  return header.vault_id;
}

// The next piece of `rest` up to a separator (or its end), removed from `rest`.
std::string_view take_piece(std::string_view& rest) {
  const std::size_t end = rest.find(kSeparator);
  const std::string_view piece = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return piece;
}

void open_carved(std::string_view rest) {
  Entry entry;
  entry.id = take_piece(rest);
  entry.chain_id = take_piece(rest);
  entry.phrase_nonce = take_piece(rest);
  entry.phrase_ciphertext = rest;
  Result<SecretText> opened = open_entry_phrase(fuzz::kDek, vault_id(), entry);

  Result<SecretBytes> nonce = base64_decode(entry.phrase_nonce);
  Result<SecretBytes> sealed = base64_decode(entry.phrase_ciphertext);
  if (!nonce.ok() || !sealed.ok() || nonce.value().size() != 24) {
    TB_FUZZ_CHECK(!opened.ok() && opened.error().kind() == ErrorKind::InvalidFormat);
    return;
  }
  if (sealed.value().size() < 16) {
    TB_FUZZ_CHECK(!opened.ok() && opened.error().kind() == ErrorKind::Tampered);
    return;
  }
  if (opened.ok()) {
    TB_FUZZ_CHECK(is_valid_utf8(opened.value().view()));
    TB_FUZZ_CHECK(opened.value().size() + 16 == sealed.value().size());
  } else {
    TB_FUZZ_CHECK(fuzz::is_kind(opened.error(), {ErrorKind::Tampered, ErrorKind::InvalidFormat}));
  }
}

const Entry& sealed_entry() {
  static const Entry entry = [] {
    Result<SealedPhrase> sealed = seal_entry_phrase(fuzz::kDek, vault_id(), kId, kChain, kPhrase);
    if (!sealed.ok()) std::abort();
    Entry e;
    e.id = kId;
    e.chain_id = kChain;
    e.phrase_nonce = sealed.value().phrase_nonce;
    e.phrase_ciphertext = sealed.value().phrase_ciphertext;
    return e;
  }();
  return entry;
}

void open_edited(std::string_view edits) {
  const Entry& original = sealed_entry();
  Entry entry = original;
  std::string* fields[] = {&entry.id, &entry.chain_id, &entry.phrase_nonce,
                           &entry.phrase_ciphertext};
  for (std::size_t i = 0; i + 3 <= edits.size(); i += 3) {
    const auto select = static_cast<std::uint8_t>(edits[i]);
    const auto offset = static_cast<std::uint8_t>(edits[i + 1]);
    const char value = edits[i + 2];
    std::string& field = *fields[select % 4];
    switch (select / 4 % 3) {
      case 0:
        if (field.empty()) {
          field.push_back(value);
        } else {
          field[offset % field.size()] = value;
        }
        break;
      case 1:
        if (!field.empty()) field.erase(offset % field.size(), 1);
        break;
      default:
        field.insert(field.begin() + static_cast<std::ptrdiff_t>(offset % (field.size() + 1)),
                     value);
    }
  }
  Result<SecretText> opened = open_entry_phrase(fuzz::kDek, vault_id(), entry);
  const bool unchanged = entry.id == original.id && entry.chain_id == original.chain_id &&
                         entry.phrase_nonce == original.phrase_nonce &&
                         entry.phrase_ciphertext == original.phrase_ciphertext;
  TB_FUZZ_CHECK(opened.ok() == unchanged);
  if (opened.ok()) {
    TB_FUZZ_CHECK(opened.value().view() == kPhrase);
  } else {
    TB_FUZZ_CHECK(fuzz::is_kind(opened.error(), {ErrorKind::Tampered, ErrorKind::InvalidFormat}));
  }
}

void seal_and_open(std::string_view rest) {
  Entry entry;
  entry.id = take_piece(rest);
  entry.chain_id = take_piece(rest);
  const std::string_view phrase = rest;
  Result<SealedPhrase> sealed =
      seal_entry_phrase(fuzz::kDek, vault_id(), entry.id, entry.chain_id, phrase);
  TB_FUZZ_CHECK(sealed.ok());
  entry.phrase_nonce = sealed.value().phrase_nonce;
  entry.phrase_ciphertext = sealed.value().phrase_ciphertext;
  TB_FUZZ_CHECK(entry.phrase_nonce.size() == 32);
  TB_FUZZ_CHECK(entry.phrase_ciphertext.size() == (4 * (phrase.size() + 16) + 2) / 3);
  TB_FUZZ_CHECK(entry.phrase_ciphertext.find('=') == std::string::npos);
  Result<SecretText> opened = open_entry_phrase(fuzz::kDek, vault_id(), entry);
  if (is_valid_utf8(phrase)) {
    TB_FUZZ_CHECK(opened.ok());
    TB_FUZZ_CHECK(opened.value().view() == phrase);
  } else {
    TB_FUZZ_CHECK(!opened.ok() && opened.error().kind() == ErrorKind::InvalidFormat);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::use_deterministic_random();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      open_carved(rest);
      break;
    case 1:
      open_edited(rest);
      break;
    default:
      seal_and_open(rest);
      break;
  }
  return 0;
}
