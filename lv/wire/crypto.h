// Cryptography of the stream protocol and the login password digest, all
// from OpenSSL 3 libcrypto through EVP:
//  - AES-256 in OFB mode, one EVP_CIPHER_CTX per direction whose keystream
//    runs on over every call;
//  - the key and initial vector derived from a 256-byte seed;
//  - 512-bit RSA keys (exponent 65537), their 260-byte key records, PKCS #1
//    v1.5 block type 2 encryption in 48-byte chunks and its decryption;
//  - MD5 for the login password digest.
// Everything is fetched from a private OSSL_LIB_CTX with the default provider,
// so the process's own OpenSSL configuration (a FIPS default, say, that would
// refuse MD5 or 512-bit RSA) neither changes this protocol nor is changed by it.
// Key material comes from RAND_bytes of that context, never from lv_random.
//
// These are what the platform's peers speak: 512-bit RSA, MD5 and OFB without
// integrity are kept on purpose; they are not secure by today's standards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_pkey_st EVP_PKEY;

namespace lv {

inline constexpr size_t kKeySeedSize = 256;         // the seed each side makes
inline constexpr size_t kRsaBits = 512;
inline constexpr size_t kRsaBlockSize = 64;         // one enciphered block
inline constexpr size_t kRsaChunkSize = 48;         // plain bytes per block
inline constexpr size_t kEncryptedSeedSize = 384;   // 6 blocks
inline constexpr size_t kKeyRecordSize = 260;       // public key record
inline constexpr size_t kAesKeySize = 32;
inline constexpr size_t kAesBlockSize = 16;

// Fills `out` with `n` bytes from OpenSSL's generator. False on failure.
bool CryptoRandom(void *out, size_t n);

// Key derivation: key[j mod 32] += seed[255 - j] for j = 0..255,
// starting from 32 zero bytes; the initial vector is seed[16..31].
void DeriveKeyFromSeed(const uint8_t seed[kKeySeedSize], uint8_t key[kAesKeySize], uint8_t iv[kAesBlockSize]);

// One direction's AES-256-OFB state.
class CLVStreamCipher {
 public:
  CLVStreamCipher();
  ~CLVStreamCipher();
  CLVStreamCipher(const CLVStreamCipher &) = delete;
  CLVStreamCipher &operator=(const CLVStreamCipher &) = delete;

  // Disabled, key and vector overwritten with fresh random bytes (and the
  // context initialised with them). False when OpenSSL failed.
  bool Reset();
  // Loads key and vector and enables the cipher; the keystream starts anew.
  bool Start(const uint8_t key[kAesKeySize], const uint8_t iv[kAesBlockSize]);
  bool StartFromSeed(const uint8_t seed[kKeySeedSize]);
  // XORs the next `n` keystream bytes into `data` (in place). Enciphering and
  // deciphering are the same operation in OFB. False on a cipher failure.
  bool Apply(uint8_t *data, size_t n);
  bool Apply(const uint8_t *in, uint8_t *out, size_t n);

  bool enabled() const { return enabled_; }
  void Disable() { enabled_ = false; }

 private:
  friend struct CLVProtocolTestAccess;
  EVP_CIPHER_CTX *ctx_ = nullptr;
  bool enabled_ = false;
  bool ready_ = false;
};

// An RSA key: either a connection's own 512-bit key pair, or a peer's public
// key read from its 260-byte key record. Copies share the OpenSSL key.
class CLVRsaKey {
 public:
  CLVRsaKey() = default;
  ~CLVRsaKey();
  CLVRsaKey(const CLVRsaKey &other);
  CLVRsaKey &operator=(const CLVRsaKey &other);

  // A fresh 512-bit pair with public exponent 65537.
  static CLVRsaKey Generate();
  // Making a pair takes milliseconds. A caller with time on its hands (a wait
  // for a server's reply) makes the next connection's pair ahead of need;
  // the connection takes it, or makes one then if none is ready. Every pair
  // still serves one key exchange only.
  static CLVRsaKey TakeSpareOrGenerate();
  // Makes the spare unless one is ready; true when it made one.
  static bool PrepareSpare();
  static bool SpareReady();
  // A peer's public key from its record. Returns 0 or 463 (LV_RC_PROTOCOL_ERROR):
  // the record must be exactly 260 bytes and not all zero; the modulus must be
  // a 512-bit odd number (right-aligned in its 128-byte field, nothing in
  // front) and the exponent odd and at least 3. The record's bit count is not
  // trusted (512 is used whatever it says).
  static int FromRecord(const uint8_t *record, size_t length, CLVRsaKey *out);
  // A key pair from PEM text (tests and fuzz targets use fixed keys).
  static CLVRsaKey FromPem(std::string_view pem);

  bool valid() const { return pkey_ != nullptr; }
  bool has_private() const { return private_; }
  // The 260-byte public key record: bits (little-endian 32-bit), modulus and
  // exponent big-endian and right-aligned in 128-byte fields.
  bool ToRecord(uint8_t out[kKeyRecordSize]) const;
  // PKCS #1 v1.5 block type 2 in chunks of 48 bytes, one 64-byte block each.
  // `out` must hold 64 * ceil(n / 48) bytes. False on failure.
  bool EncryptChunks(const uint8_t *in, size_t n, uint8_t *out, size_t *out_length) const;
  // Deciphers 64-byte blocks with the private key, each yielding at most 48
  // bytes, into `out` of `capacity` bytes. False on any bad block (wrong
  // length, value not below the modulus, bad padding) or when the plain bytes
  // would exceed `capacity`.
  bool DecryptChunks(const uint8_t *in, size_t n, uint8_t *out, size_t capacity, size_t *out_length) const;

 private:
  EVP_PKEY *pkey_ = nullptr;
  bool private_ = false;
};

// The privilege password digest: MD5 over the 4-byte little-endian
// byte count of the text and the text with each pair of bytes swapped (an odd
// last byte left out), as 32 lowercase hexadecimal digits. Texts outside 1 to
// 254 bytes, or a digest failure, give the empty string.
std::string PasswordDigest(std::string_view password);

}  // namespace lv
