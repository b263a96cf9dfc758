// The records of the latest changes to the unlocked vault, kept by the slot so that a change
// whose file never reached the caller can be undone there, and only there. A fixed number of
// places, so that repeated failures cannot make the list grow.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "entries/entry_operations.h"
#include "vault/records.h"

namespace tindlebox {

class HeldChanges {
 public:
  // Changes held at most; the oldest record goes when a change comes and all places are taken.
  static constexpr std::size_t kCapacity = 16;

  // Keeps the record of the change just made to the vault (and sealed into a file) and returns
  // its number, which is never given out again. Allocates nothing and cannot fail.
  std::uint64_t hold(EntryChange&& change) noexcept;

  // The file of change `number` did not reach the caller. Its change is undone at once on
  // `records` when it is the newest held; with later changes on top it waits, and goes once
  // they have all been undone, the same way. If one of them reached the caller, that file holds
  // this change too, and it stays. A change no longer held (the vault was replaced, or
  // kCapacity changes came after it) stays as well: the vault is then ahead of the caller's
  // last file by it, and the next file handed out holds it.
  void not_delivered(std::uint64_t number, VaultData& records) noexcept;

  // Forgets every record: the vault they were made to is gone.
  void clear() noexcept;

  std::size_t size() const { return count_; }

 private:
  struct Held {
    std::uint64_t number;
    EntryChange change;
    bool not_delivered;
  };

  std::optional<Held>& at(std::size_t i) { return places_[(first_ + i) % kCapacity]; }

  std::array<std::optional<Held>, kCapacity> places_;
  std::size_t first_ = 0;  // the oldest record
  std::size_t count_ = 0;
  std::uint64_t next_number_ = 1;
};

}  // namespace tindlebox
