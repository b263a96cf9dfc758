// Argon2id memory that cannot be had: in a forked child whose address space is capped, an
// unlock of a file demanding 1 GiB and a creation at the 128 MiB creation cost must fail with
// CryptoFailure and leave the vault that was unlocked before exactly as it was, and a vault
// that fills the largest bucket must still open in three times that bucket. The cap is an
// RLIMIT_AS limit; on 32-bit ABIs the same attempts also run with the address space used up by
// reservations instead, which works under an emulator too (qemu-user ignores RLIMIT_AS but
// lays out the emulated process's 4 GiB itself).
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "native/documents.h"
#include "native/methods.h"
#include "platform/secret.h"
#include "support/test_data.h"
#include "support/vault_fixtures.h"
#include "vault/file_format.h"
#include "vault/lifecycle.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TB_FAULTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TB_FAULTS_SANITIZED 1
#endif
#endif

namespace tindlebox {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::kCheapKdfParams;
constexpr std::size_t kMemoryKibOffset = 12;  // magic 8, version 2, reserved 2

[[noreturn]] void child_fails(int code, const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(code);
}

// Caps the address space at what is mapped now plus `headroom_mib`.
void cap_address_space(std::uint64_t headroom_mib) {
  std::ifstream status("/proc/self/status");
  std::uint64_t vm_kib = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) vm_kib = std::stoull(line.substr(7));
  }
  if (vm_kib == 0) child_fails(2, "no VmSize");
  const rlim_t cap = (vm_kib + headroom_mib * 1024) * 1024;
  const rlimit limit{cap, cap};
  if (setrlimit(RLIMIT_AS, &limit) != 0) child_fails(2, "setrlimit failed");
}

// Takes all free address space with inaccessible mappings, largest pieces first, then gives
// back pieces of at most `headroom_mib` in all. For 32-bit processes, whose 4 GiB are quickly
// taken; the mappings cost no memory.
void reserve_address_space(std::uint64_t headroom_mib) {
  struct Piece {
    void* start;
    std::size_t size;
  };
  std::vector<Piece> pieces;
  pieces.reserve(8192);  // no allocation while the space is being taken
  for (std::size_t size = std::size_t{1} << 30; size >= (std::size_t{1} << 20); size /= 2) {
    for (;;) {
      void* start =
          mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (start == MAP_FAILED) break;
      if (pieces.size() == pieces.capacity()) child_fails(2, "too many pieces");
      pieces.push_back({start, size});
    }
  }
  std::uint64_t left = headroom_mib << 20;
  for (const Piece& piece : pieces) {
    if (piece.size > left) continue;
    munmap(piece.start, piece.size);
    left -= piece.size;
  }
}

enum class Attempt { UnlockDemanding1GiB, CreateAtTheCreationCost };
using Cap = void (*)(std::uint64_t headroom_mib);

// In the child: installs a cheap vault, caps the address space, makes the attempt, and exits 0
// if it failed with CryptoFailure and the cheap vault is still installed, unchanged.
[[noreturn]] void attempt_under_a_cap(Attempt attempt, Cap cap = cap_address_space) {
  VaultSlot slot;
  const SecretBytes password = secret_bytes_of(testing::bytes_of("Adressraum ist knapp 42"));
  Result<SecretText> key = methods::generate_recovery_key();
  if (!key.ok()) child_fails(2, "no recovery key");
  Result<CreatedVault> created = create_vault(password, key.value().view(), kCheapKdfParams);
  if (!created.ok()) child_fails(2, "no cheap vault");
  const Bytes& file = created.value().file;
  const Key32& dek = created.value().open_vault.dek;
  if (!methods::open_with_dek(slot, dek.span(), file).ok())
    child_fails(2, "cheap vault not installed");
  const Result<std::string> before = result_text(methods::summary(slot));
  if (!before.ok()) child_fails(2, "no summary");

  std::optional<CoreError> error;
  if (attempt == Attempt::UnlockDemanding1GiB) {
    // The header prefix is authenticated only by the DEK wrap, which is checked after Argon2id:
    // the changed cost reaches Argon2id.
    Bytes demanding = file;
    const std::uint32_t kib = 1048576;
    for (int i = 0; i < 4; ++i) {
      demanding[kMemoryKibOffset + i] = static_cast<std::uint8_t>(kib >> (8 * i));
    }
    if (!methods::security_info(demanding).ok()) child_fails(2, "patched header not accepted");
    cap(512);
    Result<std::string> unlocked =
        result_text(methods::unlock_vault(slot, password, key.value().view(), demanding));
    if (!unlocked.ok()) error = unlocked.take_error();
  } else {
    cap(64);
    Result<Bytes> made = methods::create_vault(slot, password, key.value().view());
    if (!made.ok()) error = made.take_error();
  }

  if (!error) child_fails(3, "the attempt succeeded");
  if (error->kind() != ErrorKind::CryptoFailure) {
    child_fails(4, "failed with: " + error_message(*error));
  }
  if (!methods::is_unlocked(slot)) child_fails(5, "the previous vault was dropped");
  const Result<std::string> after = result_text(methods::summary(slot));
  if (!after.ok() || after.value() != before.value()) child_fails(6, "the previous vault changed");
  const Result<SecretBytes> exported = methods::export_dek(slot);
  if (!exported.ok() || !std::equal(exported.value().begin(), exported.value().end(), dek.data())) {
    child_fails(7, "another key is installed");
  }
  std::_Exit(0);
}

// In the child: seals a vault that fills the 64 MiB bucket, drops its records, caps the address
// space at three times the bucket beyond what is mapped, and opens the file with its device
// key: exit 0 if it opened and is installed. Reading the payload into a document tree first
// would take some 14 times the bucket; the records themselves need a little more than one.
[[noreturn]] void open_a_full_vault_under_a_cap(Cap cap) {
  constexpr std::size_t kBucket = std::size_t{64} << 20;
  VaultSlot slot;
  Bytes file;
  Key32 dek;
  {
    const OpenVault full = testing::make_open_vault(testing::vault_data_filling(kBucket));
    Result<Bytes> sealed = seal_vault(full);
    if (!sealed.ok()) child_fails(2, "no full vault");
    file = std::move(sealed).value();
    dek = full.dek;
  }
  if (file.size() != kBucket + 208) child_fails(2, "the vault misses the 64 MiB bucket");
  malloc_trim(0);  // what the records took goes back, not to the headroom
  cap(192);
  const Result<VaultSummary> opened = methods::open_with_dek(slot, dek.span(), file);
  if (!opened.ok()) child_fails(3, "failed with: " + error_message(opened.error()));
  if (!methods::is_unlocked(slot)) child_fails(4, "not installed");
  // The summary text the Java side receives, made as the native method makes it.
  if (!result_text(opened.value()).ok()) child_fails(5, "no summary text");
  std::_Exit(0);
}

class AddressSpaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef TB_FAULTS_SANITIZED
    GTEST_SKIP() << "a sanitizer maps terabytes of shadow memory: no address-space cap leaves "
                    "the process working";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(AddressSpaceTest, UnlockingAFileDemanding1GiBIsCryptoFailureAndKeepsTheOpenVault) {
  EXPECT_EXIT(attempt_under_a_cap(Attempt::UnlockDemanding1GiB), ::testing::ExitedWithCode(0), "");
}

TEST_F(AddressSpaceTest, AFullVaultOpensInThreeTimesItsBucket) {
  EXPECT_EXIT(open_a_full_vault_under_a_cap(cap_address_space), ::testing::ExitedWithCode(0), "");
}

TEST_F(AddressSpaceTest, CreatingWithoutRoomForTheCreationCostIsCryptoFailureAndKeepsTheOpenVault) {
  EXPECT_EXIT(attempt_under_a_cap(Attempt::CreateAtTheCreationCost), ::testing::ExitedWithCode(0),
              "");
}

// 32-bit ABIs: a vault demanding 1 GiB where the address space has no 1 GiB left. The child is
// forked without running the test program again, as an emulator needs.
class ReservedAddressSpaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef TB_FAULTS_SANITIZED
    GTEST_SKIP() << "a sanitizer's shadow memory takes the address space itself";
#endif
    if (sizeof(void*) != 4) GTEST_SKIP() << "64-bit: the address space cannot be used up";
    GTEST_FLAG_SET(death_test_style, "fast");
  }
};

TEST_F(ReservedAddressSpaceTest, UnlockingAFileDemanding1GiBIsCryptoFailureAndKeepsTheOpenVault) {
  EXPECT_EXIT(attempt_under_a_cap(Attempt::UnlockDemanding1GiB, reserve_address_space),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(ReservedAddressSpaceTest,
       CreatingWithoutRoomForTheCreationCostIsCryptoFailureAndKeepsTheOpenVault) {
  EXPECT_EXIT(attempt_under_a_cap(Attempt::CreateAtTheCreationCost, reserve_address_space),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(ReservedAddressSpaceTest, AFullVaultOpensInThreeTimesItsBucket) {
  EXPECT_EXIT(open_a_full_vault_under_a_cap(reserve_address_space), ::testing::ExitedWithCode(0),
              "");
}

}  // namespace
}  // namespace tindlebox
