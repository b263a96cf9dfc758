// The C interface of the recovery page's WebAssembly module: the library's JNI-free operations
// (native/methods.h) for the page's worker, which copies arguments into the module's memory and
// reads each answer out of a block that tb_release wipes.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// An answer: `status` 0 with the result's bytes, 1 with the library's German message (UTF-8)
// and, after a NUL, the hint beside it if there is one (recovery/key_hint.h and the like).
// The bytes follow the header in the same allocation.
struct TbAnswer {
  std::uint32_t status;
  std::uint32_t length;
};

// Every function below returns a new answer (never null: when even the answer cannot be had,
// the module ends) that the caller gives back to tb_release, which wipes all of it.
void tb_release(TbAnswer* answer);

// Memory for an argument, and its return (wiped over `size` bytes before it is freed).
std::uint8_t* tb_alloc(std::size_t size);
void tb_free(std::uint8_t* data, std::size_t size);

TbAnswer* tb_core_version();
// Readies the module for the first unlock while the user still reads and types: one Argon2id
// pass over the creation cost's memory with a fixed input, so the memory is grown and the
// engine has compiled G with its optimising tier before the real one runs.
void tb_prepare();
// The vault identifier text and the security document of a vault file (no secret needed).
TbAnswer* tb_vault_id(const std::uint8_t* file, std::size_t file_size);
TbAnswer* tb_security_info(const std::uint8_t* file, std::size_t file_size);
// How far a recovery key text as typed so far is: "unvollstaendig" while more characters of
// the alphabet can still complete it, "gueltig" when it parses with its check group right,
// the parser's error (InvalidRecoveryKey) with its hint otherwise. The text is wiped by the
// caller.
TbAnswer* tb_check_recovery_key(const std::uint8_t* text, std::size_t text_size);
// Unlocks or reopens (device key) and answers with the summary document; a refused key text and
// a device key that does not open the payload come with their hints.
TbAnswer* tb_unlock(const std::uint8_t* password, std::size_t password_size,
                    const std::uint8_t* key_text, std::size_t key_text_size,
                    const std::uint8_t* file, std::size_t file_size);
TbAnswer* tb_open_with_device_key(const std::uint8_t* dek, std::size_t dek_size,
                                  const std::uint8_t* file, std::size_t file_size);
TbAnswer* tb_summary();
TbAnswer* tb_reveal_word(const std::uint8_t* entry_id, std::size_t entry_id_size,
                         std::int32_t position);
TbAnswer* tb_validate_mnemonic(const std::uint8_t* phrase, std::size_t phrase_size);
// The hint for a phrase that fails validation (empty when there is none); always status 0.
TbAnswer* tb_phrase_hint(const std::uint8_t* phrase, std::size_t phrase_size);
void tb_lock();
}
