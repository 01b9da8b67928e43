// The process-wide MT19937 generator behind lv_random.
#pragma once

#include <cstdint>

namespace lv {

class CMersenneTwister {
 public:
  // Fills the state with x[0] = seed, x[i] = 69069 * x[i-1].
  void Seed(uint32_t seed);
  uint32_t Next();

 private:
  void Twist();
  uint32_t state_[624]{};
  int index_ = 625;  // unseeded: the first draw seeds with 4357
};

// Draws from the shared generator; safe from any thread.
uint32_t NextRandom();
// The start-up seeding of lv_init: clock, process id and two scrambling rounds.
void SeedSharedGenerator();
// For tests: reseed the shared generator with one value.
void SeedSharedGeneratorWith(uint32_t seed);

}  // namespace lv
