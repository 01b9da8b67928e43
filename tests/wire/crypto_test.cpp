// Known answers for the cipher, the key derivation and the password digest;
// RSA key records, chunked encryption and the refusal of bad input.
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "lv.h"
#include "wire/crypto.h"
#include "wire_test_util.h"

namespace lv {
namespace {

using test::Hex;

// NIST SP 800-38A, F.4.5 OFB-AES256.Encrypt.
const char kNistKey[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char kNistIv[] = "000102030405060708090a0b0c0d0e0f";
const char kNistPlain[] =
    "6bc1bee22e409f96e93d7e117393172a"
    "ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef"
    "f69f2445df4f9b17ad2b417be66c3710";
const char kNistCipher[] =
    "dc7e84bfda79164b7ecd8486985d3860"
    "4febdc6740d20b3ac88f6ad82a4fb08d"
    "71ab47a086e86eedf39d1c5bba97c408"
    "0126141d67f37be8538f5a8be740e484";

// Start takes the 32-byte key and 16-byte IV of the vector and turns the cipher on. Apply then
// rewrites the buffer in place, so the 64-byte plaintext becomes the expected ciphertext without a
// second buffer.
TEST(Aes256Ofb, NistVectorsInOneCall) {
  CLVStreamCipher cipher;
  std::vector<uint8_t> key = Hex(kNistKey), iv = Hex(kNistIv), data = Hex(kNistPlain);
  ASSERT_TRUE(cipher.Start(key.data(), iv.data()));
  EXPECT_TRUE(cipher.enabled());
  ASSERT_TRUE(cipher.Apply(data.data(), data.size()));
  EXPECT_EQ(Hex(kNistCipher), data);
  // Deciphering is the same operation from the same start.
  ASSERT_TRUE(cipher.Start(key.data(), iv.data()));
  ASSERT_TRUE(cipher.Apply(data.data(), data.size()));
  EXPECT_EQ(Hex(kNistPlain), data);
}

// Each row splits the 64 bytes into Apply calls of other sizes. Aggregate initialisation pads rows
// shorter than six with zeros, so empty calls are mixed in, and {0, 64} begins with one. Every row
// must give the same ciphertext as one call, so the keystream position carries over between calls
// rather than restarting per call or per 16-byte block.
TEST(Aes256Ofb, KeystreamRunsOnAcrossCallsOfAnySize) {
  std::vector<uint8_t> key = Hex(kNistKey), iv = Hex(kNistIv), data = Hex(kNistPlain);
  const size_t cuts[][6] = {{1, 15, 16, 32}, {7, 9, 3, 13, 20, 12}, {63, 1}, {0, 64}};
  for (const auto &pieces : cuts) {
    CLVStreamCipher cipher;
    ASSERT_TRUE(cipher.Start(key.data(), iv.data()));
    std::vector<uint8_t> buf = data;
    size_t at = 0;
    for (size_t piece : pieces) {
      // Stops once the pieces have covered the buffer; the clamp below keeps a piece from running
      // past its end.
      if (at >= buf.size()) break;
      piece = std::min(piece, buf.size() - at);
      ASSERT_TRUE(cipher.Apply(buf.data() + at, piece));
      at += piece;
    }
    // Every row sums to 64, so this final call covers zero bytes, and it still has to succeed.
    ASSERT_TRUE(cipher.Apply(buf.data() + at, buf.size() - at));
    EXPECT_EQ(Hex(kNistCipher), buf);
  }
}

// After Reset the cipher reports itself off, yet Apply still succeeds. Two zeroed 32-byte buffers
// passed through two separately reset ciphers must come out different.
TEST(Aes256Ofb, ResetDisablesAndChangesKey) {
  CLVStreamCipher a, b;
  ASSERT_TRUE(a.Reset());
  ASSERT_TRUE(b.Reset());
  EXPECT_FALSE(a.enabled());
  uint8_t x[32] = {}, y[32] = {};
  ASSERT_TRUE(a.Apply(x, sizeof(x)));
  ASSERT_TRUE(b.Apply(y, sizeof(y)));
  EXPECT_NE(0, std::memcmp(x, y, sizeof(x)));  // fresh random keys
}

TEST(KeyDerivation, SumsTheReversedSeedIntoThirtyTwoBytes) {
  uint8_t seed[256];
  for (int i = 0; i < 256; ++i) seed[i] = static_cast<uint8_t>(i);
  uint8_t key[32], iv[16];
  // Worked for k = 0: the eight seed bytes 255, 223, …, 31 sum to 1144, which is 120 modulo 256.
  // Each step in k lowers every one of the eight terms by one, hence 8 less per key byte.
  DeriveKeyFromSeed(seed, key, iv);
  // key[k] = sum over m of seed[255 - (k + 32m)] = 1144 - 8k (mod 256).
  for (int k = 0; k < 32; ++k) EXPECT_EQ(static_cast<uint8_t>(1144 - 8 * k), key[k]) << k;
  // With seed[i] = i the IV comes out as 16 to 31, the values found at seed offsets 16 to 31.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(16 + i, iv[i]);

  // With every seed byte equal, every key byte sums the same eight values, so all 32 key bytes are
  // equal.
  uint8_t ones[256];
  std::memset(ones, 0xFF, sizeof(ones));
  DeriveKeyFromSeed(ones, key, iv);
  for (int k = 0; k < 32; ++k) EXPECT_EQ(0xF8, key[k]);  // 8 * 255 mod 256
}

TEST(PasswordDigest, KnownAnswers) {
  struct Row {
    const char *password;
    const char *digest;
  } rows[] = {
      // Five bytes: MD5(05 00 00 00 'b' 'a' 'd' 'c'); the fifth byte does not count.
      {"abcde", "160cb624ea62bdf866aeb91029950448"},
      {"abcd", "c77d7fa3b2f738c35e8d7eb6e18c47b9"},
      {"secret", "b06bb500981628ed654e98337d01a09e"},
      {"x", "4352d88a78aa39750bf70cd6f27bcaa5"},
  };
  // PasswordDigest returns 32 hex characters. "abcd" and "abcde" hash the same four password bytes
  // yet give different digests, so the length still enters the digest; swapping the first two
  // characters changes it as well.
  for (const auto &row : rows) EXPECT_EQ(row.digest, PasswordDigest(row.password)) << row.password;
  EXPECT_NE(PasswordDigest("abcde"), PasswordDigest("bacde"));
  EXPECT_EQ(PasswordDigest("abcde"), PasswordDigest("abcdZ"));  // the odd last byte is left out
  // An empty password and one of 255 bytes both yield an empty string, while 254 bytes still yield
  // a full digest, so 254 is the longest length accepted.
  EXPECT_EQ("", PasswordDigest(""));
  EXPECT_EQ("", PasswordDigest(std::string(255, 'a')));
  EXPECT_EQ(32u, PasswordDigest(std::string(254, 'a')).size());
}

// The record as these checks read it: bytes 0–3 hold a little-endian bit count, bytes 4–131 the
// modulus and 132–259 the public exponent, each big-endian and zero-padded at the front. A 512-bit
// modulus therefore fills bytes 68–131, with its top bit in byte 68 and its odd low byte at 131.
TEST(Rsa, GeneratedKeyRecordLayout) {
  CLVRsaKey key = CLVRsaKey::Generate();
  ASSERT_TRUE(key.valid());
  uint8_t record[kKeyRecordSize];
  ASSERT_TRUE(key.ToRecord(record));
  EXPECT_EQ(0x00, record[0]);  // 512 = 00 02 00 00 little-endian
  EXPECT_EQ(0x02, record[1]);
  EXPECT_EQ(0x00, record[2]);
  EXPECT_EQ(0x00, record[3]);
  // A 512-bit modulus takes 64 of its 128 bytes, so the first 64 stay zero.
  for (int i = 4; i < 68; ++i) EXPECT_EQ(0, record[i]);
  EXPECT_TRUE(record[68] & 0x80);
  EXPECT_TRUE(record[131] & 1);
  for (int i = 132; i < 257; ++i) EXPECT_EQ(0, record[i]);
  EXPECT_EQ(0x01, record[257]);  // 65537
  EXPECT_EQ(0x00, record[258]);
  EXPECT_EQ(0x01, record[259]);

  // A key read from a record holds only the public half, and writing it out again reproduces the
  // record byte for byte.
  CLVRsaKey peer;
  ASSERT_EQ(LV_RC_SUCCESS, CLVRsaKey::FromRecord(record, sizeof(record), &peer));
  EXPECT_FALSE(peer.has_private());
  uint8_t again[kKeyRecordSize];
  ASSERT_TRUE(peer.ToRecord(again));
  EXPECT_EQ(0, std::memcmp(record, again, sizeof(record)));
}

TEST(Rsa, SeedTravelsInSixBlocks) {
  CLVRsaKey own = CLVRsaKey::FromPem(test::kClientTestKeyPem);
  ASSERT_TRUE(own.valid());
  ASSERT_TRUE(own.has_private());
  uint8_t record[kKeyRecordSize];
  ASSERT_TRUE(own.ToRecord(record));
  CLVRsaKey peer;
  ASSERT_EQ(0, CLVRsaKey::FromRecord(record, sizeof(record), &peer));
  uint8_t seed[256];
  ASSERT_TRUE(CryptoRandom(seed, sizeof(seed)));
  uint8_t sealed[kEncryptedSeedSize];
  size_t n = 0;
  // Enciphering needs only the public half, which is all that peer received from the record.
  ASSERT_TRUE(peer.EncryptChunks(seed, sizeof(seed), sealed, &n));
  // With at most 48 payload bytes per block, 256 seed bytes need six 64-byte blocks, since five
  // hold only 240; six times 64 is 384.
  EXPECT_EQ(384u, n);
  uint8_t back[256];
  size_t m = 0;
  // The arguments are the input, its length, the output buffer, its capacity, and the place where
  // the bytes written are reported.
  ASSERT_TRUE(own.DecryptChunks(sealed, n, back, sizeof(back), &m));
  EXPECT_EQ(256u, m);
  EXPECT_EQ(0, std::memcmp(seed, back, 256));
  // Padding is random: the same seed enciphers differently.
  uint8_t sealed2[kEncryptedSeedSize];
  ASSERT_TRUE(peer.EncryptChunks(seed, sizeof(seed), sealed2, &n));
  EXPECT_NE(0, std::memcmp(sealed, sealed2, sizeof(sealed)));
  // The public key alone cannot decipher.
  EXPECT_FALSE(peer.DecryptChunks(sealed, 384, back, sizeof(back), &m));
  // A bounded output: 256 bytes do not fit into 200.
  EXPECT_FALSE(own.DecryptChunks(sealed, 384, back, 200, &m));
}

TEST(Rsa, BadBlocksAreRefused) {
  CLVRsaKey own = CLVRsaKey::FromPem(test::kClientTestKeyPem);
  ASSERT_TRUE(own.valid());
  uint8_t out[256];
  size_t m = 0;
  // A fixed seed keeps the random blocks the same on every run.
  std::mt19937 rng(5);
  for (int round = 0; round < 20; ++round) {
    uint8_t block[64];
    for (auto &b : block) b = static_cast<uint8_t>(rng());
    block[0] = 0x01;  // below the modulus, almost surely badly padded
    EXPECT_FALSE(own.DecryptChunks(block, 64, out, sizeof(out), &m));
  }
  uint8_t ff[64];
  std::memset(ff, 0xFF, sizeof(ff));  // not below the modulus
  EXPECT_FALSE(own.DecryptChunks(ff, 64, out, sizeof(out), &m));
  EXPECT_FALSE(own.DecryptChunks(ff, 63, out, sizeof(out), &m));  // not whole blocks

  // A correctly padded block carrying 50 bytes (more than 48) is refused.
  BIO *bio = BIO_new_mem_buf(test::kClientTestKeyPem, -1);
  EVP_PKEY *pkey = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  ASSERT_NE(nullptr, pkey);
  EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(pkey, nullptr);
  ASSERT_EQ(1, EVP_PKEY_encrypt_init(ctx));
  ASSERT_EQ(1, EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING));
  uint8_t msg[50];
  std::memset(msg, 0x5A, sizeof(msg));
  uint8_t block[64];
  // EVP_PKEY_encrypt reads blen as the room in block and overwrites it with the length written, so
  // it is set again before the second call.
  size_t blen = sizeof(block);
  ASSERT_EQ(1, EVP_PKEY_encrypt(ctx, block, &blen, msg, sizeof(msg)));
  EXPECT_FALSE(own.DecryptChunks(block, 64, out, sizeof(out), &m));
  blen = sizeof(block);
  ASSERT_EQ(1, EVP_PKEY_encrypt(ctx, block, &blen, msg, 48));
  // A 48-byte payload is accepted, and all 48 bytes come back.
  EXPECT_TRUE(own.DecryptChunks(block, 64, out, sizeof(out), &m));
  EXPECT_EQ(48u, m);
  EVP_PKEY_CTX_free(ctx);
  EVP_PKEY_free(pkey);
}

TEST(Rsa, KeyRecordChecks) {
  CLVRsaKey own = CLVRsaKey::FromPem(test::kServerTestKeyPem);
  uint8_t good[kKeyRecordSize];
  ASSERT_TRUE(own.ToRecord(good));
  // Each row edits a fresh copy of a good record, and the result is FromRecord's return code; the
  // key it fills is thrown away.
  auto with = [&](auto change) {
    std::vector<uint8_t> r(good, good + sizeof(good));
    change(r);
    CLVRsaKey k;
    return CLVRsaKey::FromRecord(r.data(), r.size(), &k);
  };
  // The rows show what FromRecord enforces. The record must be exactly 260 bytes, and the
  // bit-count field is not checked, so 1024 passes. The modulus must be nonzero, odd and exactly
  // 512 bits, with the top bit in byte 68 and byte 67 zero. The exponent must be odd, at least 3
  // and below the modulus. "even exponent" turns 01 00 01 into 01 00 10, that is 65537 into 65552.
  struct Row {
    const char *name;
    std::function<void(std::vector<uint8_t> &)> change;
    int rc;
  } rows[] = {
      {"good", [](auto &) {}, LV_RC_SUCCESS},
      {"any bit count", [](auto &r) { r[0] = 0x00; r[1] = 0x04; }, LV_RC_SUCCESS},
      {"259 bytes", [](auto &r) { r.pop_back(); }, LV_RC_PROTOCOL_ERROR},
      {"261 bytes", [](auto &r) { r.push_back(0); }, LV_RC_PROTOCOL_ERROR},
      {"all zero", [](auto &r) { std::fill(r.begin(), r.end(), 0); }, LV_RC_PROTOCOL_ERROR},
      {"zero modulus", [](auto &r) { std::fill(r.begin() + 4, r.begin() + 132, 0); }, LV_RC_PROTOCOL_ERROR},
      {"even modulus", [](auto &r) { r[131] &= 0xFE; }, LV_RC_PROTOCOL_ERROR},
      {"short modulus", [](auto &r) { r[68] &= 0x7F; }, LV_RC_PROTOCOL_ERROR},
      {"long modulus", [](auto &r) { r[67] = 1; }, LV_RC_PROTOCOL_ERROR},
      {"exponent 0", [](auto &r) { std::fill(r.begin() + 132, r.end(), 0); }, LV_RC_PROTOCOL_ERROR},
      {"exponent 1", [](auto &r) { std::fill(r.begin() + 132, r.end(), 0); r[259] = 1; }, LV_RC_PROTOCOL_ERROR},
      {"exponent 2", [](auto &r) { std::fill(r.begin() + 132, r.end(), 0); r[259] = 2; }, LV_RC_PROTOCOL_ERROR},
      {"exponent 3", [](auto &r) { std::fill(r.begin() + 132, r.end(), 0); r[259] = 3; }, LV_RC_SUCCESS},
      {"even exponent", [](auto &r) { r[259] = 0x10; }, LV_RC_PROTOCOL_ERROR},
      {"exponent above modulus", [](auto &r) { std::fill(r.begin() + 132, r.end(), 0xFF); }, LV_RC_PROTOCOL_ERROR},
  };
  for (const auto &row : rows) EXPECT_EQ(row.rc, with(row.change)) << row.name;
}

TEST(Rsa, GeneratedKeysAreExactlyFiveHundredTwelveBits) {
  // 512-bit keys come from the wire layer's own library context, whatever
  // the process's OpenSSL defaults say.
  for (int i = 0; i < 3; ++i) {
    CLVRsaKey k = CLVRsaKey::Generate();
    ASSERT_TRUE(k.valid());
    uint8_t r[kKeyRecordSize];
    ASSERT_TRUE(k.ToRecord(r));
    // A set top bit in byte 68 means the modulus reaches the full 512 bits.
    EXPECT_TRUE(r[68] & 0x80);
  }
}

// Returns the record as a std::array so that two keys can be compared with EXPECT_NE. A failed
// ToRecord is reported and leaves zeros.
std::array<uint8_t, kKeyRecordSize> RecordOf(const CLVRsaKey &key) {
  std::array<uint8_t, kKeyRecordSize> r{};
  EXPECT_TRUE(key.ToRecord(r.data()));
  return r;
}

TEST(Rsa, ASpareKeyPairServesOneExchangeAndStaysInItsProcess) {
  while (CLVRsaKey::SpareReady()) (void)CLVRsaKey::TakeSpareOrGenerate();
  ASSERT_TRUE(CLVRsaKey::PrepareSpare());
  EXPECT_TRUE(CLVRsaKey::SpareReady());
  EXPECT_FALSE(CLVRsaKey::PrepareSpare()) << "one spare at a time";

  // A forked child must not use its parent's pair.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  // The child exits with 1 if it can see a spare. _exit leaves without running gtest teardown or
  // atexit handlers, so the exit code is the only answer the parent reads.
  if (child == 0) _exit(CLVRsaKey::SpareReady() ? 1 : 0);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child saw its parent's spare";

  // Taking the spare empties the slot, so the second call has to generate a new pair, and the two
  // pairs must differ.
  const CLVRsaKey first = CLVRsaKey::TakeSpareOrGenerate();
  EXPECT_FALSE(CLVRsaKey::SpareReady());
  const CLVRsaKey second = CLVRsaKey::TakeSpareOrGenerate();  // none ready: made now
  ASSERT_TRUE(first.valid() && first.has_private());
  ASSERT_TRUE(second.valid() && second.has_private());
  EXPECT_NE(RecordOf(first), RecordOf(second));
}

}  // namespace
}  // namespace lv
