/*
 * Implements the MT19937 generator and one shared instance guarded by its own mutex. Seed fills
 * the state and forces a twist before the next draw; Next tempers one word per call and twists
 * after every 624 draws. SeedSharedGenerator derives a seed from the clock, the process id and
 * rand, then reseeds twice, discarding 0-12 and then 0-22 draws.
 */
#include "api/random.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <mutex>

#include "lv.h"

namespace lv {

void CMersenneTwister::Seed(uint32_t seed) {
  state_[0] = seed;
  for (int i = 1; i < 624; ++i) state_[i] = 69069u * state_[i - 1];
  // Index 624 makes the next draw twist first.
  index_ = 624;
}

void CMersenneTwister::Twist() {
  constexpr uint32_t kUpper = 0x80000000u, kLower = 0x7fffffffu, kMatrix = 0x9908B0DFu;
  for (int i = 0; i < 624; ++i) {
    // Takes the top bit of word i and the low 31 bits of the next word; the modulo wraps, so word
    // 623 pairs with word 0.
    uint32_t y = (state_[i] & kUpper) | (state_[(i + 1) % 624] & kLower);
    state_[i] = state_[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
  }
  index_ = 0;
}

uint32_t CMersenneTwister::Next() {
  // Only the default of 625 exceeds 624, so an unseeded generator seeds itself with 4357 on its
  // first draw.
  if (index_ > 624) Seed(4357);
  if (index_ >= 624) Twist();
  uint32_t y = state_[index_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

namespace {
// lv_random takes no library lock, so the generator has a small lock of its
// own: concurrent draws must not tear the 624-word state.
std::mutex g_generatorMutex;
CMersenneTwister g_generator;
}  // namespace

uint32_t NextRandom() {
  std::lock_guard<std::mutex> guard(g_generatorMutex);
  return g_generator.Next();
}

void SeedSharedGeneratorWith(uint32_t seed) {
  std::lock_guard<std::mutex> guard(g_generatorMutex);
  g_generator.Seed(seed);
}

void SeedSharedGenerator() {
  auto now = static_cast<uint32_t>(std::time(nullptr));
  std::srand(now * static_cast<uint32_t>(getpid()));
  uint32_t s = now * static_cast<uint32_t>(std::rand());

  std::lock_guard<std::mutex> guard(g_generatorMutex);
  CMersenneTwister &g = g_generator;
  g.Seed(s);
  uint32_t a = g.Next();
  uint32_t further = g.Next();
  g.Seed((s ^ a) | further);
  // The discard count is the draw modulo 13; a draw of 31, for example, discards 5 values.
  for (uint32_t skip = g.Next() % 13; skip > 0; --skip) g.Next();
  g.Seed(g.Next());
  for (uint32_t skip = g.Next() % 23; skip > 0; --skip) g.Next();
}

}  // namespace lv

extern "C" LV_API uint32_t lv_random(void) { return lv::NextRandom(); }
