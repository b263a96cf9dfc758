// A ring of kCapacity places, oldest first. Only the newest change may be undone (EntryChange
// undoes a change only with nothing changed since), so undoing works from the newest end.
#include "native/held_changes.h"

#include <type_traits>
#include <utility>

namespace tindlebox {

static_assert(std::is_nothrow_move_constructible_v<EntryChange>,
              "holding a change must not fail after the change was made");

std::uint64_t HeldChanges::hold(EntryChange&& change) noexcept {
  if (count_ == kCapacity) {
    places_[first_].reset();
    first_ = (first_ + 1) % kCapacity;
    --count_;
  }
  const std::uint64_t number = next_number_++;
  at(count_).emplace(Held{number, std::move(change), false});
  ++count_;
  return number;
}

void HeldChanges::not_delivered(std::uint64_t number, VaultData& records) noexcept {
  bool found = false;
  for (std::size_t i = 0; i < count_ && !found; ++i) {
    if (at(i)->number == number) {
      at(i)->not_delivered = true;
      found = true;
    }
  }
  if (!found) return;
  while (count_ > 0 && at(count_ - 1)->not_delivered) {
    at(count_ - 1)->change.undo(records);
    at(count_ - 1).reset();
    --count_;
  }
}

void HeldChanges::clear() noexcept {
  for (std::optional<Held>& place : places_) place.reset();
  first_ = 0;
  count_ = 0;
}

}  // namespace tindlebox
