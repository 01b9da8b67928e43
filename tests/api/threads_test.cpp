// The global lock held across calls, and the generator.
#include <atomic>
#include <chrono>
#include <random>
#include <sstream>
#include <thread>

#include "api/random.h"
#include "fake_session.h"

using namespace lvtest;

TEST_F(FrameTest, HeldLockBlocksOtherThreads) {
  Create();
  std::atomic<bool> done{false};
  lv_thread_lock_aquire();
  std::thread other([&] {
    lv_int_set(LV_MY_X, 1);
    done = true;
  });
  // The other thread cannot finish while this one holds the lock; give it
  // every chance to run first.
  for (int i = 0; i < 50 && !done; ++i) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(done.load());
  lv_thread_lock_release();
  other.join();
  EXPECT_TRUE(done.load());
}

TEST_F(FrameTest, HoldMarkerIsAFlagNotACount) {
  lv_thread_lock_aquire();
  lv_thread_lock_aquire();  // entered twice, marker set once
  lv_thread_lock_release();
  lv_thread_lock_release();  // marker already clear: does nothing
  std::atomic<bool> acquired{false};
  std::thread other([&] {
    std::unique_lock<std::recursive_mutex> lock(lv::GlobalLock(), std::try_to_lock);
    acquired = lock.owns_lock();
  });
  other.join();
  EXPECT_FALSE(acquired.load());  // still held once
  lv::GlobalLock().unlock();
}

TEST(Generator, MatchesTheStandardTwisterFromTheSameState) {
  uint32_t x = 20240611u;
  std::stringstream state;
  for (int i = 0; i < 624; ++i) {
    state << x << ' ';
    x *= 69069u;
  }
  state << 624;
  std::mt19937 reference;
  state >> reference;
  lv::SeedSharedGeneratorWith(20240611u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(lv_random(), reference()) << i;
}

TEST(Generator, ConcurrentDrawsKeepTheSequence) {
  // Four threads draw 10 000 values each; together they must consume exactly
  // the first 40 000 outputs of the sequence, none twice.
  lv::SeedSharedGeneratorWith(7);
  std::vector<uint32_t> expected;
  for (int i = 0; i < 40000; ++i) expected.push_back(lv_random());
  lv::SeedSharedGeneratorWith(7);
  std::vector<std::vector<uint32_t>> drawn(4);
  std::vector<std::thread> threads;
  for (auto &d : drawn)
    threads.emplace_back([&d] {
      for (int i = 0; i < 10000; ++i) d.push_back(lv_random());
    });
  for (auto &t : threads) t.join();
  std::vector<uint32_t> all;
  for (auto &d : drawn) all.insert(all.end(), d.begin(), d.end());
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}
