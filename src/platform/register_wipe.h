// Clears the vector registers a function may leave changed for its caller. Copies and ciphers
// move secret bytes through them, and what stays there outlives the call: a new thread starts
// with its creator's registers, and lazy binding and signal delivery write them all to a stack.
#pragma once

namespace tindlebox {

// Zeroes every vector register the platform's calling convention lets a callee clobber, with
// the instructions of the widest register file this CPU and its kernel enable; nothing in
// WebAssembly, whose engine keeps no such state for the program.
void wipe_vector_registers() noexcept;

// Calls wipe_vector_registers when it goes out of scope: declared first in a function that
// handles secrets, it runs after every other local's destructor.
class VectorRegisterWipe {
 public:
  VectorRegisterWipe() = default;
  VectorRegisterWipe(const VectorRegisterWipe&) = delete;
  VectorRegisterWipe& operator=(const VectorRegisterWipe&) = delete;
  ~VectorRegisterWipe() { wipe_vector_registers(); }
};

}  // namespace tindlebox
