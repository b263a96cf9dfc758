// A one-line progress indication with the elapsed time on standard error, for the seconds that
// Argon2id takes; shown only when standard error is a terminal. A small thread redraws the line
// while the guard lives; the destructor stops and joins it and clears the line.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tindlebox::cli {

class Progress {
 public:
  explicit Progress(std::string label);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

 private:
  void run();
  void draw(std::chrono::steady_clock::duration elapsed) const;

  std::string label_;
  std::chrono::steady_clock::time_point started_;
  std::mutex mutex_;
  std::condition_variable stop_requested_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace tindlebox::cli
