// Work that other threads hand to the engine: a host-name lookup that ran
// on a worker, say. Posting is thread-safe; only the engine's thread runs
// what was posted, between two pumps of the library. Once closed (the
// engine is going away), posts are dropped, so a late worker never touches
// a dead engine.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace corvane {

class CEngineInbox {
 public:
  // False when the inbox is closed and `work` will never run.
  bool Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    items_.push_back(std::move(work));
    waiting_.store(true, std::memory_order_release);
    return true;
  }
  // Runs what was posted, in order; on the engine's thread only.
  void Drain() {
    if (!waiting_.load(std::memory_order_acquire)) return;
    std::vector<std::function<void()>> items;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      items.swap(items_);
      waiting_.store(false, std::memory_order_relaxed);
    }
    for (auto& work : items) work();
  }
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    items_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> items_;
  std::atomic<bool> waiting_{false};
  bool closed_ = false;
};

}  // namespace corvane
