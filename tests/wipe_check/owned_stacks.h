// Threads on stacks the test owns, so that what an operation leaves in its stack frames can be
// looked at after the thread has ended: the operation runs on a fresh thread over a cleared
// stack, and Argon2id's helper threads can be started on such stacks too (as its thread
// starter). Each stack is then searched for the secrets registered with the scanner.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tindlebox::wipe_check {

struct StackReport {
  std::size_t stacks = 0;      // stacks looked into: the operation's and every helper's
  std::size_t bytes_used = 0;  // from the top of each stack down to its deepest written byte
  std::vector<std::string> findings;
};

// Runs `operation` on a thread of its own over a cleared stack and waits for it; then looks
// into that stack and into those of the threads start_on_owned_stack started meanwhile.
StackReport scan_stacks_of(const std::function<void()>& operation);

// An Argon2id thread starter (argon2::ThreadStarter): runs `work` on a thread over a cleared
// stack of its own; `thread` gets a thread that waits for it. The next scan_stacks_of looks
// into the stack.
bool start_on_owned_stack(std::thread& thread, std::function<void()> work);

// Success when no stack held a secret; otherwise every finding.
::testing::AssertionResult nothing_left_on(const StackReport& report);

}  // namespace tindlebox::wipe_check
