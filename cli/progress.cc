#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>

#include "cli/output.h"

namespace tindlebox::cli {
namespace {

constexpr std::chrono::milliseconds kRedrawInterval{100};

}  // namespace

Progress::Progress(std::string label)
    : label_(std::move(label)), started_(std::chrono::steady_clock::now()) {
  if (::isatty(STDERR_FILENO) == 0) return;
  draw(std::chrono::steady_clock::duration::zero());
  thread_ = std::thread([this] { run(); });
}

Progress::~Progress() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  stop_requested_.notify_one();
  thread_.join();
  print_error("\r\033[2K");
}

void Progress::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_requested_.wait_for(lock, kRedrawInterval, [this] { return stop_; })) {
    draw(std::chrono::steady_clock::now() - started_);
  }
}

void Progress::draw(std::chrono::steady_clock::duration elapsed) const {
  const long tenths = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 100);
  char seconds[48];  // two longs at their widest, the comma and " s"
  if (std::snprintf(seconds, sizeof seconds, "%ld,%ld s", tenths / 10, tenths % 10) < 0) return;
  print_error("\r\033[2K" + label_ + " … " + seconds);
}

}  // namespace tindlebox::cli
