// reference_argon2id on libargon2's argon2_ctx, with its default flags (memory wiped);
// reference_argon2id_memory with libargon2's memory wiping switched off for the call and the
// blocks copied out as they are handed back.
#include "support/argon2_oracle/argon2_oracle.h"

#include <argon2.h>

#include <new>

namespace tindlebox::testing {
namespace {

// libargon2 takes non-const pointers but only reads the inputs without the clearing flags.
std::uint8_t* in(std::span<const std::uint8_t> bytes) {
  return const_cast<std::uint8_t*>(bytes.data());
}

// Where the deallocator callback puts the blocks (the callbacks take no context).
std::vector<std::uint8_t>* g_memory_out = nullptr;

int allocate(std::uint8_t** memory, std::size_t bytes) {
  *memory = new (std::nothrow) std::uint8_t[bytes];
  return *memory == nullptr ? ARGON2_MEMORY_ALLOCATION_ERROR : ARGON2_OK;
}

void release(std::uint8_t* memory, std::size_t bytes) {
  if (g_memory_out != nullptr) g_memory_out->assign(memory, memory + bytes);
  delete[] memory;
}

argon2_context context_of(std::span<std::uint8_t> tag, const ReferenceArgon2idInput& input) {
  argon2_context context{};
  context.out = tag.data();
  context.outlen = static_cast<std::uint32_t>(tag.size());
  context.pwd = in(input.password);
  context.pwdlen = static_cast<std::uint32_t>(input.password.size());
  context.salt = in(input.salt);
  context.saltlen = static_cast<std::uint32_t>(input.salt.size());
  context.secret = in(input.secret);
  context.secretlen = static_cast<std::uint32_t>(input.secret.size());
  context.ad = in(input.associated_data);
  context.adlen = static_cast<std::uint32_t>(input.associated_data.size());
  context.t_cost = input.passes;
  context.m_cost = input.memory_kib;
  context.lanes = input.lanes;
  context.threads = input.threads;
  context.version = input.version;
  context.flags = ARGON2_DEFAULT_FLAGS;
  return context;
}

}  // namespace

int reference_argon2id(std::span<std::uint8_t> tag, const ReferenceArgon2idInput& input) {
  argon2_context context = context_of(tag, input);
  return argon2_ctx(&context, Argon2_id);
}

int reference_argon2id_memory(std::span<std::uint8_t> tag, const ReferenceArgon2idInput& input,
                              std::vector<std::uint8_t>& memory) {
  argon2_context context = context_of(tag, input);
  context.allocate_cbk = allocate;
  context.free_cbk = release;
  g_memory_out = &memory;
  FLAG_clear_internal_memory = 0;
  const int result = argon2_ctx(&context, Argon2_id);
  FLAG_clear_internal_memory = 1;
  g_memory_out = nullptr;
  return result;
}

}  // namespace tindlebox::testing
