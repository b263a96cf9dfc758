// Threads on stacks the test owns, so that what an operation leaves in its stack frames can be
// looked at after the thread has ended: the operation runs on a fresh thread over a cleared
// stack, and so does every thread it starts (Argon2id's helpers). Each stack is then searched
// for the secrets registered with the scanner.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tindlebox::wipe_check {

struct StackReport {
  std::size_t stacks = 0;  // stacks looked into: the operation's and every other thread's
  std::vector<std::string> findings;
};

// Runs `operation` on a thread of its own over a cleared stack and waits for it; then looks
// into that stack and into those of the threads it started (with std::thread, say), which get
// cleared stacks of their own.
StackReport scan_stacks_of(const std::function<void()>& operation);

// Success when no stack held a secret; otherwise every finding.
::testing::AssertionResult nothing_left_on(const StackReport& report);

}  // namespace tindlebox::wipe_check
