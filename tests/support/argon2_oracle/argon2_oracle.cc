// reference_argon2id on libargon2's argon2_ctx, with its default flags (memory wiped).
#include "support/argon2_oracle/argon2_oracle.h"

#include <argon2.h>

namespace tindlebox::testing {
namespace {

// libargon2 takes non-const pointers but only reads the inputs without the clearing flags.
std::uint8_t* in(std::span<const std::uint8_t> bytes) {
  return const_cast<std::uint8_t*>(bytes.data());
}

}  // namespace

int reference_argon2id(std::span<std::uint8_t> tag, const ReferenceArgon2idInput& input) {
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
  return argon2_ctx(&context, Argon2_id);
}

}  // namespace tindlebox::testing
