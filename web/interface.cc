// The page module's C functions over native/methods.h. Arguments arrive as (pointer, size) in
// the module's memory, owned and wiped by the caller; answers leave in one allocation that
// tb_release wipes whole, so a word or a device key never outlives the worker's copy of it.
#include "web/interface.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "base/core_error.h"
#include "base/messages.h"
#include "crypto/kdf.h"
#include "mnemonic/phrase_hint.h"
#include "native/documents.h"
#include "native/methods.h"
#include "native/slot.h"
#include "platform/wipe.h"
#include "recovery/key_hint.h"
#include "recovery/recovery_key.h"

namespace {

using tindlebox::CoreError;
using tindlebox::Result;

TbAnswer* answer(std::uint32_t status, std::span<const std::uint8_t> bytes) {
  void* block = std::malloc(sizeof(TbAnswer) + bytes.size());
  if (block == nullptr) std::abort();  // the page shows "the module ended"; nothing is lost
  auto* a = static_cast<TbAnswer*>(block);
  a->status = status;
  a->length = static_cast<std::uint32_t>(bytes.size());
  if (!bytes.empty()) std::memcpy(a + 1, bytes.data(), bytes.size());
  return a;
}

TbAnswer* text_answer(std::uint32_t status, std::string_view text) {
  return answer(status, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The library's message and, after a NUL, the hint beside it when there is one.
TbAnswer* error_answer(const CoreError& error, std::string_view hint = {}) {
  std::string text = tindlebox::error_message(error);
  if (!hint.empty()) {
    text.push_back('\0');
    text.append(hint);
  }
  return text_answer(1, text);
}

// The bytes of a SecretBytes result.
template <class T>
TbAnswer* from(const Result<T>& result) {
  if (!result.ok()) return error_answer(result.error());
  const auto& value = result.value();
  return answer(0, {reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
}

// The page's one vault slot: the worker unlocks at most one vault at a time. Never destroyed.
tindlebox::VaultSlot& page_slot() {
  static tindlebox::VaultSlot* const slot = new tindlebox::VaultSlot();
  return *slot;
}

// A typed result as the text the Java side gets for it (its JSON document or the vault id).
template <class T>
TbAnswer* document(const Result<T>& result) {
  return from(tindlebox::result_text(result));
}

std::span<const std::uint8_t> bytes_of(const std::uint8_t* data, std::size_t size) {
  return {size == 0 ? nullptr : data, size};
}
std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {size == 0 ? "" : reinterpret_cast<const char*>(data), size};
}

bool in_base32_alphabet(char c) { return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7'); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tb_release(TbAnswer* a) {
  if (a == nullptr) return;
  tindlebox::secure_wipe(a, sizeof(TbAnswer) + a->length);
  std::free(a);
}

EMSCRIPTEN_KEEPALIVE std::uint8_t* tb_alloc(std::size_t size) {
  void* data = std::malloc(size == 0 ? 1 : size);
  if (data == nullptr) std::abort();
  return static_cast<std::uint8_t*>(data);
}

EMSCRIPTEN_KEEPALIVE void tb_free(std::uint8_t* data, std::size_t size) {
  tindlebox::secure_wipe(data, size);
  std::free(data);
}

EMSCRIPTEN_KEEPALIVE void tb_prepare() {
  // The creation cost's memory and lanes, one pass; nothing secret goes in or comes out.
  std::uint8_t tag[32];
  const std::uint8_t salt[16] = {};
  static_cast<void>(tindlebox::argon2id(tag, {}, salt, {128 * 1024, 1, 2}));
  tindlebox::secure_wipe(tag, sizeof tag);
}

EMSCRIPTEN_KEEPALIVE TbAnswer* tb_core_version() {
  return text_answer(0, tindlebox::methods::core_version());
}

EMSCRIPTEN_KEEPALIVE TbAnswer* tb_vault_id(const std::uint8_t* file, std::size_t file_size) {
  return document(tindlebox::methods::vault_id(bytes_of(file, file_size)));
}

EMSCRIPTEN_KEEPALIVE TbAnswer* tb_security_info(const std::uint8_t* file, std::size_t file_size) {
  return document(tindlebox::methods::security_info(bytes_of(file, file_size)));
}

EMSCRIPTEN_KEEPALIVE TbAnswer* tb_check_recovery_key(const std::uint8_t* text,
                                                     std::size_t text_size) {
  // The characters that count, as the parser sees them: upper case, without dashes, white
  // space and the "TBRK" of the prefix. Fewer than 59 of the alphabet can still grow into a
  // key; the parser decides everything else.
  const std::string_view typed = text_of(text, text_size);
  std::size_t count = 0;
  bool alphabet_only = true;
  std::size_t start = 0;
  while (start < typed.size() && (typed[start] == ' ' || typed[start] == '\t')) ++start;
  std::string_view rest = typed.substr(start);
  constexpr std::string_view kPrefix = "TBRK";
  std::size_t matched = 0;
  while (matched < rest.size() && matched < kPrefix.size() &&
         (rest[matched] & ~0x20) == kPrefix[matched]) {
    ++matched;
  }
  const bool prefix_so_far = matched == rest.size() && matched < kPrefix.size();
  if (matched == kPrefix.size()) {
    for (char c : rest.substr(kPrefix.size())) {
      if (c == '-' || c == ' ' || c == '\t') continue;
      const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      alphabet_only = alphabet_only && in_base32_alphabet(upper);
      ++count;
    }
  }
  if (prefix_so_far || (matched == kPrefix.size() && alphabet_only && count < 59)) {
    return text_answer(0, "unvollstaendig");
  }
  const auto parsed = tindlebox::parse_recovery_key(typed);
  return parsed.ok() ? text_answer(0, "gueltig")
                     : error_answer(parsed.error(), tindlebox::recovery_key_hint(typed));
}

EMSCRIPTEN_KEEPALIVE TbAnswer* tb_unlock(const std::uint8_t* password, std::size_t password_size,
                                         const std::uint8_t* key_text, std::size_t key_text_size,
                                         const std::uint8_t* file, std::size_t file_size) {
  const auto opened =
      tindlebox::methods::unlock_vault(page_slot(), bytes_of(password, password_size),
                                       text_of(key_text, key_text_size), bytes_of(file, file_size));
  if (!opened.ok() && opened.error().kind() == tindlebox::ErrorKind::InvalidRecoveryKey) {
    return error_answer(opened.error(),
                        tindlebox::recovery_key_hint(text_of(key_text, key_text_size)));
  }
  return document(opened);
}

EMSCRIPTEN_KEEPALIVE TbAnswer* tb_open_with_device_key(const std::uint8_t* dek,
                                                       std::size_t dek_size,
                                                       const std::uint8_t* file,
                                                       std::size_t file_size) {
  const auto opened = tindlebox::methods::open_with_dek(page_slot(), bytes_of(dek, dek_size),
                                                        bytes_of(file, file_size));
  if (!opened.ok()) return error_answer(opened.error(), tindlebox::device_key_hint(opened.error()));
  return document(opened);
}

EMSCRIPTEN_KEEPALIVE TbAnswer* tb_summary() {
  return document(tindlebox::methods::summary(page_slot()));
}

EMSCRIPTEN_KEEPALIVE TbAnswer* tb_reveal_word(const std::uint8_t* entry_id,
                                              std::size_t entry_id_size, std::int32_t position) {
  return from(
      tindlebox::methods::reveal_word(page_slot(), text_of(entry_id, entry_id_size), position));
}

EMSCRIPTEN_KEEPALIVE TbAnswer* tb_validate_mnemonic(const std::uint8_t* phrase,
                                                    std::size_t phrase_size) {
  return document(tindlebox::methods::validate_mnemonic(bytes_of(phrase, phrase_size)));
}

EMSCRIPTEN_KEEPALIVE TbAnswer* tb_phrase_hint(const std::uint8_t* phrase, std::size_t phrase_size) {
  return text_answer(0, tindlebox::phrase_hint(bytes_of(phrase, phrase_size)));
}

EMSCRIPTEN_KEEPALIVE void tb_lock() { tindlebox::methods::lock(page_slot()); }

}  // extern "C"
