// What stays in stack frames: each operation that handles a secret runs on a thread whose stack
// the test owns, Argon2id's helper threads on such stacks too, and afterwards no stack may hold
// a password, recovery key bytes, H0, an Argon2id lane's last blocks, HKDF's key, the KEK, the
// DEK or a word, and neither may the vector registers as each thread's work returns, even with
// a word planted in one before the call (which each call must clear). The scan itself must
// find a copy planted on either kind of stack and in a register.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "crypto/argon2id.h"
#include "native/checks.h"
#include "native/methods.h"
#include "native/slot.h"
#include "platform/register_wipe.h"
#include "recovery/recovery_key.h"
#include "support/argon2_oracle/argon2_oracle.h"
#include "support/seams.h"
#include "vault/file_format.h"
#include "vault/key_derivation.h"
#include "vault/lifecycle.h"
#include "wipe_check/freed_memory_scanner.h"
#include "wipe_check/owned_stacks.h"
#include "wipe_check/repeatable_random.h"
#include "wipe_check/vector_registers.h"
#include "wipe_check/wipe_fixture.h"

namespace tindlebox::wipe_check {
namespace {

class StackWipeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { static_cast<void>(secrets()); }
  VaultSlot slot;  // each test's own
};

// A copy of the first 32 bytes of `secret` in a frame below one of 4 KiB, as deep as
// Argon2id's work leaves its blocks: beneath what a thread still runs once its function has
// returned (std::thread frees its state, glibc ends the thread), which would overwrite it.
[[gnu::noinline]] void plant_copy(std::span<const std::uint8_t> secret) {
  std::uint8_t copy[32];
  std::memcpy(copy, secret.data(), sizeof copy);
  asm volatile("" : : "r"(copy) : "memory");
}

[[gnu::noinline]] void plant(std::span<const std::uint8_t> secret) {
  std::uint8_t depth[4096];
  asm volatile("" : : "r"(depth) : "memory");
  plant_copy(secret);
}

bool any_names(const StackReport& report, const std::string& where) {
  for (const std::string& line : report.findings) {
    if (line.find(where) != std::string::npos) return true;
  }
  return false;
}

TEST_F(StackWipeTest, TheScanFindsACopyPlantedOnEitherKindOfStack) {
  const Secrets& s = secrets();
  const StackReport own = scan_stacks_of([&] { plant(s.dek.span()); });
  EXPECT_TRUE(any_names(own, "\"DEK\"")) << ::testing::PrintToString(own.findings);
  EXPECT_TRUE(any_names(own, "the operation's stack"));
  EXPECT_EQ(own.stacks, 1u);

  const StackReport helper = scan_stacks_of([&] {
    std::thread thread([&] { plant(s.password); });
    thread.join();
  });
  EXPECT_TRUE(any_names(helper, "\"master password\""))
      << ::testing::PrintToString(helper.findings);
  EXPECT_TRUE(any_names(helper, "thread stack 1"));
  EXPECT_FALSE(any_names(helper, "the operation's stack"));
  EXPECT_EQ(helper.stacks, 2u);
}

// The first word of the English phrase of six bytes or more: registered on its own, and narrow
// enough for the smallest vector register (armv7's 8-byte d registers).
std::string long_word() {
  const std::string_view phrase = secrets().english_phrase.view();
  std::size_t begin = 0;
  while (begin < phrase.size()) {
    std::size_t end = phrase.find(' ', begin);
    if (end == std::string_view::npos) end = phrase.size();
    if (end - begin >= 6 && end - begin <= 8) return std::string(phrase.substr(begin, end - begin));
    begin = end + 1;
  }
  return {};
}

std::span<const std::uint8_t> text_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST_F(StackWipeTest, TheScanFindsASecretLeftInAVectorRegister) {
  const std::string word = long_word();
  ASSERT_FALSE(word.empty());
  const StackReport own = scan_stacks_of([&] { plant_in_highest_register(text_bytes(word)); });
  EXPECT_TRUE(any_names(own, "of the operation's thread as its work returned"))
      << ::testing::PrintToString(own.findings);

  const StackReport helper = scan_stacks_of([&] {
    std::thread thread([&] { plant_in_highest_register(text_bytes(word)); });
    thread.join();
  });
  EXPECT_TRUE(any_names(helper, "of thread 1 as its work returned"))
      << ::testing::PrintToString(helper.findings);
  EXPECT_FALSE(any_names(helper, "of the operation's thread"));
}

// The library's wipe clears what the control above finds, in the highest register and in the
// ones a copy uses.
TEST_F(StackWipeTest, TheRegisterWipeClearsThem) {
  const Secrets& s = secrets();
  const std::string word = long_word();
  const StackReport report = scan_stacks_of([&] {
    SecretBytes copy(s.dek.span().begin(), s.dek.span().end());
    plant_in_highest_register(text_bytes(word));
    wipe_vector_registers();
  });
  EXPECT_TRUE(nothing_left_on(report));
}

std::uint64_t word_at(const std::uint8_t* block, std::size_t word) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | block[word * 8 + static_cast<std::size_t>(i)];
  return v;
}

// In a single pass the last block of each lane is G(X, Y) of the block before it (X) and the
// reference block (Y) that X's first word picks: G works through R = X ^ Y and P(R) =
// G(X, Y) ^ R, and the frames and registers of a thread that made such a block hold them until
// they are overwritten. Those, the last blocks themselves and their XOR over the lanes (the tag
// follows from it by one hash) are registered in 16-byte pieces, as the narrowest vector
// flavour keeps them.
void watch_last_blocks(const std::vector<std::uint8_t>& memory, std::uint32_t lanes) {
  constexpr std::size_t kBlock = 1024;
  constexpr std::size_t kPiece = 16;
  const std::size_t lane_blocks = memory.size() / kBlock / lanes;
  const std::size_t segment = lane_blocks / 4;
  SecretBytes all_lanes(kBlock);
  for (std::uint32_t lane = 0; lane < lanes; ++lane) {
    const std::uint8_t* made = &memory[(lane * lane_blocks + lane_blocks - 1) * kBlock];
    for (std::size_t i = 0; i < kBlock; ++i) all_lanes[i] ^= made[i];
    for (std::size_t at = 0; at < kBlock; at += kPiece) {
      watch("Argon2id last block of lane " + std::to_string(lane) + ", bytes " + std::to_string(at),
            std::span<const std::uint8_t>(made + at, kPiece));
    }
  }
  for (std::size_t at = 0; at < kBlock; at += kPiece) {
    watch("Argon2id XOR of the lanes' last blocks, bytes " + std::to_string(at),
          std::span<const std::uint8_t>(all_lanes).subspan(at, kPiece));
  }
  for (std::uint32_t lane = 0; lane < lanes; ++lane) {
    const std::uint8_t* x = &memory[(lane * lane_blocks + lane_blocks - 2) * kBlock];
    const std::uint8_t* made = &memory[(lane * lane_blocks + lane_blocks - 1) * kBlock];
    const std::uint64_t pseudo_random = word_at(x, 0);
    const auto j1 = static_cast<std::uint32_t>(pseudo_random);
    const std::uint32_t ref_lane = static_cast<std::uint32_t>(pseudo_random >> 32) % lanes;
    const std::uint64_t window = ref_lane == lane ? 3 * segment + segment - 2 : 3 * segment;
    const std::uint64_t far = (static_cast<std::uint64_t>(j1) * j1) >> 32;
    const std::uint64_t ref_column = window - 1 - ((window * far) >> 32);
    const std::uint8_t* y = &memory[(ref_lane * lane_blocks + ref_column) * kBlock];
    SecretBytes r(kBlock);
    SecretBytes permuted(kBlock);
    for (std::size_t i = 0; i < kBlock; ++i) {
      r[i] = x[i] ^ y[i];
      permuted[i] = made[i] ^ r[i];
    }
    for (std::size_t at = 0; at < kBlock; at += kPiece) {
      const std::string piece =
          " of lane " + std::to_string(lane) + ", bytes " + std::to_string(at);
      watch("Argon2id R" + piece, std::span<const std::uint8_t>(r).subspan(at, kPiece));
      watch("Argon2id P(R)" + piece, std::span<const std::uint8_t>(permuted).subspan(at, kPiece));
    }
  }
}

// Every flavour this CPU runs, on one thread and on four (the helpers on owned stacks), in one
// pass so that the lanes' last blocks can be known from the reference's memory.
TEST_F(StackWipeTest, Argon2idOnEveryFlavourAndItsHelpers) {
  const Secrets& s = secrets();
  const std::array<std::uint8_t, 16> salt{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
  constexpr Argon2idCost kCost{512, 1, 4};
  std::array<std::uint8_t, 32> expected{};
  std::vector<std::uint8_t> memory;
  ASSERT_EQ(
      testing::reference_argon2id_memory(
          expected, {s.password, salt, {}, {}, kCost.iterations, kCost.memory_kib, kCost.lanes},
          memory),
      0);
  ASSERT_EQ(memory.size(), kCost.memory_kib * 1024u);
  watch_last_blocks(memory, kCost.lanes);
  watch_argon2id_seed("Argon2id H0", s.password, salt, kCost);

  for (argon2::Flavour flavour : argon2::kFlavours) {
    if (!argon2::flavour_runs_here(flavour)) continue;
    for (std::uint32_t threads : {1u, 4u}) {
      SCOPED_TRACE(std::string(argon2::flavour_name(flavour)) + ", " + std::to_string(threads) +
                   " thread(s)");
      argon2::Options options;
      options.flavour = flavour;
      options.max_threads = threads;
      std::array<std::uint8_t, 32> tag{};
      argon2::Status status = argon2::Status::bad_parameters;
      const StackReport report = scan_stacks_of([&] {
        status = argon2::hash(tag, {s.password, salt}, kCost, options);
      });
      ASSERT_EQ(status, argon2::Status::ok);
      EXPECT_EQ(tag, expected);
      // The calling thread and a helper for each further lane, as many as the CPUs this
      // process may run on allow.
      EXPECT_EQ(report.stacks, std::min(threads, argon2::cpus_to_run_on()));
      EXPECT_TRUE(nothing_left_on(report));
    }
  }
}

// The key derivation and the methods that handle secrets, on success and with wrong
// credentials. The vault with four lanes has Argon2id start its helper threads, whose stacks
// are looked into as well.
TEST_F(StackWipeTest, KeyDerivationAndTheMethodsThatHandleSecrets) {
  const Secrets& s = secrets();
  const Result<Key32> recovery_key = parse_recovery_key(s.recovery_key.view());
  ASSERT_TRUE(recovery_key.ok());
  const Result<SealedFile> cheap = parse_vault_file(s.file);
  ASSERT_TRUE(cheap.ok());

  constexpr std::uint8_t kSeed = 21;
  const KdfParams four_lanes{8192, 1, 4};
  std::vector<std::uint8_t> four_lane_file;
  {
    RepeatableRandom learn(kSeed);
    testing::ScopedRandom scope(learn);
    Result<CreatedVault> created = create_vault(s.password, s.recovery_key.view(), four_lanes);
    ASSERT_TRUE(created.ok());
    four_lane_file = created.value().file;
    watch("DEK of the four-lane vault", created.value().open_vault.dek.span());
  }
  const Result<SealedFile> four_lane = parse_vault_file(four_lane_file);
  ASSERT_TRUE(four_lane.ok());
  watch_key_derivation("four-lane vault", s.password, recovery_key.value(),
                       four_lane.value().header);

  const std::string word = long_word();
  install_cheap_vault(slot);
  const Result<methods::ChangedFile> added =
      methods::add_entry(slot, "Wallet", "bitcoin", bytes_of(s.english_phrase));
  ASSERT_TRUE(added.ok());
  std::string entry_id;
  {
    SlotGuard guard(slot);
    entry_id = guard.require_open_vault().value()->records.entries.back().id;
  }

  constexpr std::uint8_t kKeySeed = 5;
  watch_generated_recovery_key(kKeySeed);

  // Argon2id's threads for four lanes: the calling one and a helper for each further lane, as
  // many as the CPUs this process may run on allow.
  const std::size_t four_lane_threads = std::min(4u, argon2::cpus_to_run_on());
  struct Case {
    const char* name;
    std::function<bool()> run;  // true when the operation gave what it should
    std::size_t stacks = 1;     // the operation's and its helpers'
  };
  const Case cases[] = {
      // the reveal first, while the vault with the entry is installed
      {"revealing the first and the last word",
       [&] {
         return methods::reveal_word(slot, entry_id, 0).ok() &&
                methods::reveal_word(slot, entry_id, 23).ok();
       }},
      // what `tindlebox check` and the duplicate search of `add` call: each opens every phrase
      {"checking every entry",
       [&] {
         const Result<std::vector<methods::EntryCheck>> checks = methods::check_entries(slot);
         return checks.ok() && checks.value().size() == 1 &&
                checks.value()[0].verdict.problem == EntryVerdict::Problem::kNone;
       }},
      {"searching for the phrase among the entries",
       [&] {
         const Result<std::vector<std::string>> ids =
             methods::entries_with_phrase(slot, bytes_of(s.english_phrase));
         return ids.ok() && ids.value() == std::vector<std::string>{entry_id};
       }},
      {"derive_kek",
       [&] { return derive_kek(s.password, recovery_key.value(), cheap.value().header).ok(); }},
      {"creating a four-lane vault",
       [&] {
         RepeatableRandom again(kSeed);
         testing::ScopedRandom scope(again);
         const Result<CreatedVault> created =
             create_vault(s.password, s.recovery_key.view(), four_lanes);
         // The same header: the same draws, so the same DEK and KEK.
         return created.ok() && std::equal(four_lane_file.begin(), four_lane_file.begin() + 160,
                                           created.value().file.begin());
       },
       four_lane_threads},
      {"unlocking the four-lane vault",
       [&] {
         return methods::unlock_vault(slot, s.password, s.recovery_key.view(), four_lane_file).ok();
       },
       four_lane_threads},
      {"unlocking the cheap vault",
       [&] { return methods::unlock_vault(slot, s.password, s.recovery_key.view(), s.file).ok(); }},
      {"unlocking with a wrong password",
       [&] {
         return failure_of(methods::unlock_vault(slot, s.wrong_password, s.recovery_key.view(),
                                                 s.file)) == ErrorKind::WrongCredentials;
       }},
      {"unlocking with another recovery key",
       [&] {
         return failure_of(methods::unlock_vault(slot, s.password, s.other_recovery_key.view(),
                                                 s.file)) == ErrorKind::WrongCredentials;
       }},
      {"validating phrases as typed",
       [&] {
         return methods::validate_mnemonic(bytes_of(s.english_phrase)).ok() &&
                methods::validate_mnemonic(bytes_of(s.french_phrase)).ok() &&
                methods::validate_mnemonic(bytes_of(s.japanese_phrase)).ok();
       }},
      {"the QR matrix of the recovery key",
       [&] { return methods::qr_matrix(s.recovery_key.view()).ok(); }},
      {"a new recovery key",
       [&] {
         RepeatableRandom again(kKeySeed);
         testing::ScopedRandom scope(again);
         return methods::generate_recovery_key().ok();
       }},
      {"opening with the device key",
       [&] { return methods::open_with_dek(slot, s.dek.span(), s.file).ok(); }},
      {"adding an entry",
       [&] {
         return methods::add_entry(slot, "Wallet", "bitcoin", bytes_of(s.japanese_phrase)).ok();
       }},
      {"deleting it",
       [&] {
         std::string id;
         {
           SlotGuard guard(slot);
           id = guard.require_open_vault().value()->records.entries.back().id;
         }
         return methods::delete_entry(slot, id).ok();
       }},
      {"exporting the device key", [&] { return methods::export_dek(slot).ok(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool succeeded = false;
    // A word left in a register before, as by an earlier step: the call must clear it as well.
    const StackReport report = scan_stacks_of([&] {
      plant_in_highest_register(text_bytes(word));
      succeeded = c.run();
    });
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(report.stacks, c.stacks);
    EXPECT_TRUE(nothing_left_on(report));
  }
}

}  // namespace
}  // namespace tindlebox::wipe_check
