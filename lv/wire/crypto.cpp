/*
 * Provides the protocol's cryptography on one private OpenSSL library context that Lib() builds on
 * first use. The functions cover random bytes, turning a 256-byte seed into an AES-256-OFB key and
 * vector, the per-direction stream cipher, 512-bit RSA keys with their 260-byte records, chunked
 * PKCS #1 v1.5 encryption, a decryption that checks the padding itself, and the MD5 password
 * digest. Every entry point calls Lib() first and checks the handle it needs, so a failed OpenSSL
 * setup gives a false, invalid or empty result rather than a crash. Key pairs made ahead of time
 * sit in the same shared object under a mutex, tagged with the process that made them.
 */
#include "wire/crypto.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <utility>

#include "lv.h"

namespace lv {
namespace {

// A library context of our own: the default provider loaded explicitly and no
// configuration file read, so 512-bit RSA and MD5 work whatever the process's
// OpenSSL defaults are, and those defaults stay untouched.
struct CryptoLib {
  // Null when OSSL_LIB_CTX_new failed; each function checks it, or one of the fetched handles
  // below, before calling OpenSSL.
  OSSL_LIB_CTX *ctx = nullptr;
  OSSL_PROVIDER *provider = nullptr;
  EVP_CIPHER *aes256ofb = nullptr;
  EVP_MD *md5 = nullptr;
  // The key pair made ahead of need, and the process it was made in.
  std::mutex spare_lock;
  // Owned here: replaced by PrepareSpare, handed out and nulled by TakeSpareOrGenerate, freed by
  // the destructor, and only touched under spare_lock.
  EVP_PKEY *spare = nullptr;
  // The getpid() of the process that made spare; OwnSpare compares it so that a forked child
  // treats its parent's spare as absent.
  pid_t spare_owner = 0;

  CryptoLib() {
    ctx = OSSL_LIB_CTX_new();
    if (!ctx) return;
    provider = OSSL_PROVIDER_load(ctx, "default");
    aes256ofb = EVP_CIPHER_fetch(ctx, "AES-256-OFB", nullptr);
    md5 = EVP_MD_fetch(ctx, "MD5", nullptr);
  }
  // Frees the spare and the fetched cipher and digest first, then unloads the provider and finally
  // frees ctx, so no object outlives the context it came from.
  ~CryptoLib() {
    EVP_PKEY_free(spare);
    EVP_MD_free(md5);
    EVP_CIPHER_free(aes256ofb);
    if (provider) OSSL_PROVIDER_unload(provider);
    OSSL_LIB_CTX_free(ctx);
  }
  CryptoLib(const CryptoLib &) = delete;
  CryptoLib &operator=(const CryptoLib &) = delete;
};

// The context is built by the first call from any crypto function and destroyed at exit; a program
// that never uses crypto never creates it.
CryptoLib &Lib() {
  static CryptoLib lib;  // thread-safe initialisation
  return lib;
}

struct PkeyCtxDeleter {
  void operator()(EVP_PKEY_CTX *p) const { EVP_PKEY_CTX_free(p); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter>;
struct BnDeleter {
  void operator()(BIGNUM *p) const { BN_free(p); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;

}  // namespace

// A zero-byte request succeeds without touching OpenSSL, so it works even when the context failed
// to build.
bool CryptoRandom(void *out, size_t n) {
  if (n == 0) return true;
  CryptoLib &lib = Lib();
  if (!lib.ctx) return false;
  return RAND_bytes_ex(lib.ctx, static_cast<unsigned char *>(out), n, 0) == 1;
}

// Adds the seed into the key from its last byte backward, wrapping every 32 bytes. For example
// key[0] = seed[255] + seed[223] + ... + seed[31] mod 256, which is eight terms. The vector is a
// plain copy of seed[16..31].
void DeriveKeyFromSeed(const uint8_t seed[kKeySeedSize], uint8_t key[kAesKeySize], uint8_t iv[kAesBlockSize]) {
  std::memset(key, 0, kAesKeySize);
  for (size_t j = 0; j < kKeySeedSize; ++j) {
    key[j % kAesKeySize] = static_cast<uint8_t>(key[j % kAesKeySize] + seed[kKeySeedSize - 1 - j]);
  }
  std::memcpy(iv, seed + 16, kAesBlockSize);
}

// ---------------------------------------------------------------------------
// CLVStreamCipher

CLVStreamCipher::CLVStreamCipher() : ctx_(EVP_CIPHER_CTX_new()) {}

CLVStreamCipher::~CLVStreamCipher() { EVP_CIPHER_CTX_free(ctx_); }

bool CLVStreamCipher::Reset() {
  enabled_ = false;
  uint8_t material[kAesKeySize + kAesBlockSize];
  bool ok = CryptoRandom(material, sizeof(material));
  if (!ok) std::memset(material, 0, sizeof(material));
  // Even on a random failure the context is reloaded, so nothing of the old
  // key stays in it; the cipher is disabled either way.
  ok = Start(material, material + kAesKeySize) && ok;
  // Start has just set enabled_, so it is cleared again here; a Reset cipher reports disabled
  // whether or not Start succeeded.
  enabled_ = false;
  OPENSSL_cleanse(material, sizeof(material));
  return ok;
}

bool CLVStreamCipher::Start(const uint8_t key[kAesKeySize], const uint8_t iv[kAesBlockSize]) {
  enabled_ = false;
  ready_ = false;
  CryptoLib &lib = Lib();
  if (!ctx_ || !lib.aes256ofb) return false;
  // A new key and vector restart the keystream at its first byte. OFB needs no padding and no
  // final call.
  if (EVP_EncryptInit_ex2(ctx_, lib.aes256ofb, key, iv, nullptr) != 1) return false;
  ready_ = true;
  enabled_ = true;
  return true;
}

bool CLVStreamCipher::StartFromSeed(const uint8_t seed[kKeySeedSize]) {
  uint8_t key[kAesKeySize], iv[kAesBlockSize];
  DeriveKeyFromSeed(seed, key, iv);
  bool ok = Start(key, iv);
  OPENSSL_cleanse(key, sizeof(key));
  OPENSSL_cleanse(iv, sizeof(iv));
  return ok;
}

bool CLVStreamCipher::Apply(uint8_t *data, size_t n) { return Apply(data, data, n); }

bool CLVStreamCipher::Apply(const uint8_t *in, uint8_t *out, size_t n) {
  if (!ready_) return false;
  while (n > 0) {
    // EVP_EncryptUpdate takes an int length, so longer input goes in 2^30-byte pieces; 3 GiB takes
    // three passes and advances the keystream as one call would.
    const int chunk = n > (1u << 30) ? (1 << 30) : static_cast<int>(n);
    int produced = 0;
    if (EVP_EncryptUpdate(ctx_, out, &produced, in, chunk) != 1 || produced != chunk) return false;
    in += chunk;
    out += chunk;
    n -= static_cast<size_t>(chunk);
  }
  return true;
}

// ---------------------------------------------------------------------------
// CLVRsaKey

CLVRsaKey::~CLVRsaKey() { EVP_PKEY_free(pkey_); }

CLVRsaKey::CLVRsaKey(const CLVRsaKey &other) : pkey_(other.pkey_), private_(other.private_) {
  if (pkey_) EVP_PKEY_up_ref(pkey_);
}

CLVRsaKey &CLVRsaKey::operator=(const CLVRsaKey &other) {
  if (this == &other) return *this;
  // The new reference is taken before the old one is dropped, so assigning between two copies of
  // the same key never frees it in between.
  if (other.pkey_) EVP_PKEY_up_ref(other.pkey_);
  EVP_PKEY_free(pkey_);
  pkey_ = other.pkey_;
  private_ = other.private_;
  return *this;
}

// On any failure this returns a default key whose valid() is false; callers test that, since there
// is no error code.
CLVRsaKey CLVRsaKey::Generate() {
  CLVRsaKey key;
  CryptoLib &lib = Lib();
  if (!lib.ctx) return key;
  PkeyCtx pctx(EVP_PKEY_CTX_new_from_name(lib.ctx, "RSA", nullptr));
  if (!pctx || EVP_PKEY_keygen_init(pctx.get()) != 1) return key;
  unsigned int bits = kRsaBits;
  unsigned int exponent = 65537;
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_uint(OSSL_PKEY_PARAM_RSA_BITS, &bits),
      OSSL_PARAM_construct_uint(OSSL_PKEY_PARAM_RSA_E, &exponent),
      OSSL_PARAM_construct_end(),
  };
  if (EVP_PKEY_CTX_set_params(pctx.get(), params) != 1) return key;
  EVP_PKEY *pkey = nullptr;
  if (EVP_PKEY_generate(pctx.get(), &pkey) != 1) return key;
  key.pkey_ = pkey;
  key.private_ = true;
  return key;
}

namespace {
// Under the spare's lock: a spare this process made (a forked child must not
// use its parent's: two processes must not share a key pair).
bool OwnSpare(const CryptoLib &lib) { return lib.spare && lib.spare_owner == ::getpid(); }
}  // namespace

// A spare is handed out once.
CLVRsaKey CLVRsaKey::TakeSpareOrGenerate() {
  // The lock covers only the check and the hand-over; a fresh pair is generated after the lock is
  // released.
  CryptoLib &lib = Lib();
  {
    std::lock_guard<std::mutex> guard(lib.spare_lock);
    if (OwnSpare(lib)) {
      CLVRsaKey key;
      // std::exchange leaves lib.spare null, so one spare never reaches two callers.
      key.pkey_ = std::exchange(lib.spare, nullptr);
      key.private_ = true;
      return key;
    }
  }
  return Generate();
}

bool CLVRsaKey::SpareReady() {
  CryptoLib &lib = Lib();
  std::lock_guard<std::mutex> guard(lib.spare_lock);
  return OwnSpare(lib);
}

// Returns false when this process already has a spare or generation fails. Two threads can both
// pass the first check and both generate; the later one frees the earlier pair.
bool CLVRsaKey::PrepareSpare() {
  if (SpareReady()) return false;
  CLVRsaKey key = Generate();  // milliseconds: made outside the lock
  if (!key.valid()) return false;
  CryptoLib &lib = Lib();
  std::lock_guard<std::mutex> guard(lib.spare_lock);
  EVP_PKEY_free(lib.spare);  // a parent's, or one another thread made meanwhile
  lib.spare = std::exchange(key.pkey_, nullptr);
  lib.spare_owner = ::getpid();
  return true;
}

int CLVRsaKey::FromRecord(const uint8_t *record, size_t length, CLVRsaKey *out) {
  *out = CLVRsaKey();
  // Record layout: bytes 0 to 3 hold a bit count that is not read, 4 to 131 the modulus and 132 to
  // 259 the exponent, both big-endian.
  if (!record || length != kKeyRecordSize) return LV_RC_PROTOCOL_ERROR;
  bool all_zero = true;
  for (size_t i = 0; i < length && all_zero; ++i) all_zero = record[i] == 0;
  if (all_zero) return LV_RC_PROTOCOL_ERROR;
  const uint8_t *modulus = record + 4;      // 128 bytes
  const uint8_t *exponent = record + 132;   // 128 bytes
  // kModBytes = 512 / 8 = 64, so modulus bytes 0 to 63 must be zero, byte 64 must have its top bit
  // set and byte 127 its low bit set.
  constexpr size_t kField = 128, kModBytes = kRsaBits / 8;
  // Exactly 512 bits: nothing in front of the last 64 bytes, top bit set, odd.
  for (size_t i = 0; i < kField - kModBytes; ++i) {
    if (modulus[i]) return LV_RC_PROTOCOL_ERROR;
  }
  if (!(modulus[kField - kModBytes] & 0x80)) return LV_RC_PROTOCOL_ERROR;
  if (!(modulus[kField - 1] & 1)) return LV_RC_PROTOCOL_ERROR;
  // Exponent: odd and at least 3 (so 0, 1 and every even value are refused).
  size_t first = 0;
  while (first < kField && exponent[first] == 0) ++first;
  if (first == kField) return LV_RC_PROTOCOL_ERROR;
  if (!(exponent[kField - 1] & 1)) return LV_RC_PROTOCOL_ERROR;
  // Only a one-byte exponent can be below 3; with the odd check this refuses 1. For example 65537
  // ends in 01 00 01, gives first = 125, and passes.
  if (first == kField - 1 && exponent[kField - 1] < 3) return LV_RC_PROTOCOL_ERROR;

  CryptoLib &lib = Lib();
  if (!lib.ctx) return LV_RC_PROTOCOL_ERROR;
  Bn n(BN_bin2bn(modulus, kField, nullptr));
  Bn e(BN_bin2bn(exponent, kField, nullptr));
  if (!n || !e) return LV_RC_PROTOCOL_ERROR;
  if (BN_cmp(e.get(), n.get()) >= 0) return LV_RC_PROTOCOL_ERROR;
  OSSL_PARAM_BLD *bld = OSSL_PARAM_BLD_new();
  if (!bld) return LV_RC_PROTOCOL_ERROR;
  OSSL_PARAM *params = nullptr;
  if (OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n.get()) == 1 &&
      OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e.get()) == 1) {
    params = OSSL_PARAM_BLD_to_param(bld);
  }
  OSSL_PARAM_BLD_free(bld);
  if (!params) return LV_RC_PROTOCOL_ERROR;
  EVP_PKEY *pkey = nullptr;
  PkeyCtx pctx(EVP_PKEY_CTX_new_from_name(lib.ctx, "RSA", nullptr));
  bool ok = pctx && EVP_PKEY_fromdata_init(pctx.get()) == 1 &&
            EVP_PKEY_fromdata(pctx.get(), &pkey, EVP_PKEY_PUBLIC_KEY, params) == 1;
  OSSL_PARAM_free(params);
  if (!ok || !pkey) {
    EVP_PKEY_free(pkey);
    return LV_RC_PROTOCOL_ERROR;
  }
  out->pkey_ = pkey;
  // private_ false keeps DecryptChunks from using a peer's key.
  out->private_ = false;
  return LV_RC_SUCCESS;
}

CLVRsaKey CLVRsaKey::FromPem(std::string_view pem) {
  CLVRsaKey key;
  CryptoLib &lib = Lib();
  // BIO_new_mem_buf takes an int length, hence the INT_MAX bound.
  if (!lib.ctx || pem.size() > INT_MAX) return key;
  BIO *bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return key;
  EVP_PKEY *pkey = PEM_read_bio_PrivateKey_ex(bio, nullptr, nullptr, nullptr, lib.ctx, nullptr);
  BIO_free(bio);
  if (!pkey) return key;
  if (EVP_PKEY_get_base_id(pkey) != EVP_PKEY_RSA || EVP_PKEY_get_bits(pkey) != static_cast<int>(kRsaBits)) {
    EVP_PKEY_free(pkey);
    return key;
  }
  key.pkey_ = pkey;
  key.private_ = true;
  return key;
}

bool CLVRsaKey::ToRecord(uint8_t out[kKeyRecordSize]) const {
  std::memset(out, 0, kKeyRecordSize);
  if (!pkey_) return false;
  BIGNUM *n = nullptr, *e = nullptr;
  // BN_bn2binpad returns -1 when a number does not fit 128 bytes, so both fields must come out at
  // exactly 128.
  bool ok = EVP_PKEY_get_bn_param(pkey_, OSSL_PKEY_PARAM_RSA_N, &n) == 1 &&
            EVP_PKEY_get_bn_param(pkey_, OSSL_PKEY_PARAM_RSA_E, &e) == 1 && BN_bn2binpad(n, out + 4, 128) == 128 &&
            BN_bn2binpad(e, out + 132, 128) == 128;
  BN_free(n);
  BN_free(e);
  if (!ok) {
    std::memset(out, 0, kKeyRecordSize);
    return false;
  }
  // 512 = 0x200 little-endian: out[0] = 0x00, out[1] = 0x02.
  out[0] = static_cast<uint8_t>(kRsaBits);
  out[1] = static_cast<uint8_t>(kRsaBits >> 8);
  out[2] = 0;
  out[3] = 0;
  return true;
}

// Example: a 256-byte seed is five 48-byte chunks plus one of 16, giving 6 × 64 = 384 bytes, which
// is kEncryptedSeedSize. An empty input writes nothing and returns true.
bool CLVRsaKey::EncryptChunks(const uint8_t *in, size_t n, uint8_t *out, size_t *out_length) const {
  *out_length = 0;
  CryptoLib &lib = Lib();
  if (!pkey_ || !lib.ctx) return false;
  PkeyCtx pctx(EVP_PKEY_CTX_new_from_pkey(lib.ctx, pkey_, nullptr));
  if (!pctx || EVP_PKEY_encrypt_init(pctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(pctx.get(), RSA_PKCS1_PADDING) != 1) {
    return false;
  }
  size_t written = 0;
  for (size_t offset = 0; offset < n; offset += kRsaChunkSize) {
    const size_t chunk = n - offset < kRsaChunkSize ? n - offset : kRsaChunkSize;
    size_t block = kRsaBlockSize;
    if (EVP_PKEY_encrypt(pctx.get(), out + written, &block, in + offset, chunk) != 1 || block != kRsaBlockSize) {
      return false;
    }
    written += block;
  }
  *out_length = written;
  return true;
}

bool CLVRsaKey::DecryptChunks(const uint8_t *in, size_t n, uint8_t *out, size_t capacity,
                              size_t *out_length) const {
  *out_length = 0;
  CryptoLib &lib = Lib();
  if (!pkey_ || !private_ || !lib.ctx || n % kRsaBlockSize != 0) return false;
  // Raw RSA and the PKCS #1 v1.5 type 2 padding checked here: a bad block
  // must be refused (reason 463), never turned into random bytes by the
  // "implicit rejection" of newer OpenSSL releases.
  PkeyCtx pctx(EVP_PKEY_CTX_new_from_pkey(lib.ctx, pkey_, nullptr));
  if (!pctx || EVP_PKEY_decrypt_init(pctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(pctx.get(), RSA_NO_PADDING) != 1) {
    return false;
  }
  size_t written = 0;
  uint8_t block[kRsaBlockSize];
  bool ok = true;
  for (size_t offset = 0; offset < n && ok; offset += kRsaBlockSize) {
    size_t produced = sizeof(block);
    if (EVP_PKEY_decrypt(pctx.get(), block, &produced, in + offset, kRsaBlockSize) != 1 ||
        produced != kRsaBlockSize) {
      ok = false;
      break;
    }
    // 00 02, at least eight nonzero padding bytes, 00, message.
    if (block[0] != 0 || block[1] != 2) {
      ok = false;
      break;
    }
    size_t sep = 2;
    while (sep < kRsaBlockSize && block[sep] != 0) ++sep;
    // sep == 64 means no separator was found. sep < 10 means fewer than eight padding bytes in
    // positions 2 to 9.
    if (sep == kRsaBlockSize || sep < 10) {
      ok = false;
      break;
    }
    // A 48-byte chunk gives sep = 64 - 48 - 1 = 15. sep = 10 would leave 53 bytes, more than
    // kRsaChunkSize, and the block is refused. capacity - written cannot wrap, because written
    // never exceeds capacity.
    const size_t message = kRsaBlockSize - sep - 1;
    if (message > kRsaChunkSize || message > capacity - written) {
      ok = false;
      break;
    }
    std::memcpy(out + written, block + sep + 1, message);
    written += message;
  }
  OPENSSL_cleanse(block, sizeof(block));
  if (!ok) {
    // Only the bytes already written are wiped; the rest of out is left as the caller gave it.
    OPENSSL_cleanse(out, written);
    return false;
  }
  *out_length = written;
  return true;
}

// ---------------------------------------------------------------------------

std::string PasswordDigest(std::string_view password) {
  // Example: "abc" gives n = 3, pairs = 2 and the hashed bytes 03 00 00 00 'b' 'a'. The count
  // still says 3 while the odd 'c' is left out.
  const size_t n = password.size();
  if (n < 1 || n > 254) return std::string();
  CryptoLib &lib = Lib();
  if (!lib.md5) return std::string();
  uint8_t buffer[4 + 254];
  buffer[0] = static_cast<uint8_t>(n);
  buffer[1] = static_cast<uint8_t>(n >> 8);
  buffer[2] = 0;
  buffer[3] = 0;
  const size_t pairs = n & ~static_cast<size_t>(1);
  for (size_t i = 0; i < pairs; i += 2) {
    buffer[4 + i] = static_cast<uint8_t>(password[i + 1]);
    buffer[4 + i + 1] = static_cast<uint8_t>(password[i]);
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int md_length = 0;
  const bool ok = EVP_Digest(buffer, 4 + pairs, md, &md_length, lib.md5, nullptr) == 1;
  OPENSSL_cleanse(buffer, sizeof(buffer));
  if (!ok || md_length != 16) return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string hex(32, '0');
  for (size_t i = 0; i < 16; ++i) {
    // High nibble first in lowercase, so byte 0xA5 becomes "a5".
    hex[2 * i] = kHex[md[i] >> 4];
    hex[2 * i + 1] = kHex[md[i] & 15];
  }
  return hex;
}

}  // namespace lv
