/*
 * Converts text between UTF-8, UTF-16 and the caller's code page into per-thread rings of fixed
 * buffers, so exports can return pointers that the caller never frees. Each result lasts until
 * kRingSlots further conversions of the same width on that thread. UTF-8 and UTF-16 are converted
 * by hand and truncated only at whole code points. Other code pages go through iconv, with one
 * cached converter per thread and direction; when iconv cannot open a page, the conversion keeps
 * ASCII only.
 */
#include "api/string_rings.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "api/library.h"
#include "lv.h"

namespace lv {

namespace {

struct Rings {
  char16_t wide[kRingSlots][kWideRingUnits];
  char narrow[kRingSlots][kNarrowRingBytes];
  int nextWide = 0;
  int nextNarrow = 0;
};

// Allocated on first use so that threads that never convert pay nothing.
Rings &ThreadRings() {
  // The buffers are freed when the thread exits.
  thread_local std::unique_ptr<Rings> rings;
  if (!rings) rings.reset(new Rings());
  return *rings;
}

char16_t *NextWide() {
  Rings &r = ThreadRings();
  char16_t *buffer = r.wide[r.nextWide];
  r.nextWide = (r.nextWide + 1) % kRingSlots;
  // Cleared, so a null input returns an empty string.
  buffer[0] = 0;
  return buffer;
}

char *NextNarrow() {
  Rings &r = ThreadRings();
  char *buffer = r.narrow[r.nextNarrow];
  r.nextNarrow = (r.nextNarrow + 1) % kRingSlots;
  buffer[0] = 0;
  return buffer;
}

// Decodes one code point; malformed input yields U+FFFD and skips one byte.
char32_t DecodeUtf8(const unsigned char *&p, const unsigned char *end) {
  unsigned char c = *p++;
  if (c < 0x80) return c;
  // The lead byte sets the count: C0-DF takes one continuation byte, E0-EF two, and F0 and above
  // three. A stray continuation byte (80-BF) gives -1.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  // On any error, only the lead byte has been consumed.
  if (extra < 0 || c > 0xF4 || end - p < extra) return 0xFFFD;
  // The mask keeps the payload bits of the lead byte, e.g. 0x1F when extra is 1.
  char32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms and surrogates: C0 80 decodes to 0, which is below 0x80, so it yields
  // U+FFFD.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  p += extra;
  return cp;
}

// Writes UTF-16 into out (capacity units including the terminator).
void Utf8ToUtf16(const char *utf8, size_t length, char16_t *out, size_t capacity) {
  auto p = reinterpret_cast<const unsigned char *>(utf8);
  const unsigned char *end = p + length;
  size_t n = 0;
  while (p < end) {
    char32_t cp = DecodeUtf8(p, end);
    size_t need = cp >= 0x10000 ? 2 : 1;
    // One unit is reserved for the terminator. A pair that does not fit ends the conversion rather
    // than being split.
    if (n + need > capacity - 1) break;  // never split a surrogate pair
    if (need == 2) {
      cp -= 0x10000;
      out[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out[n++] = static_cast<char16_t>(cp);
    }
  }
  out[n] = 0;
}

// Writes UTF-8 into out, at most `limit` bytes plus the terminator, never a
// partial sequence.
void Utf16ToUtf8(const char16_t *text, char *out, size_t limit) {
  size_t n = 0;
  for (const char16_t *p = text; *p; ++p) {
    char32_t cp = *p;
    // A high surrogate followed by a low one combines, e.g. D83D DE00 gives 0x1F600. A lone
    // surrogate becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    char bytes[4];
    size_t len;
    if (cp < 0x80) {
      bytes[0] = static_cast<char>(cp);
      len = 1;
    } else if (cp < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
      bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
      len = 2;
    } else if (cp < 0x10000) {
      bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
      bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
      len = 3;
    } else {
      bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
      bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
      len = 4;
    }
    // Stops before a sequence that would pass the limit, so `out` needs limit + 1 bytes.
    if (n + len > limit) break;
    std::memcpy(out + n, bytes, len);
    n += len;
  }
  out[n] = 0;
}

std::string CharsetOf(int codePage) {
  if (codePage == 0) {
    const char *codeset = nl_langinfo(CODESET);
    // Code page 0 means the locale's codeset, with an ASCII charset name when the locale reports
    // none.
    return codeset && *codeset ? codeset : "ANSI_X3.4-1968";
  }
  // Other values become an iconv charset name, e.g. 1252 gives "CP1252".
  return "CP" + std::to_string(codePage);
}

// One converter per thread, direction and code page.
class Converter {
 public:
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  iconv_t Get(int codePage, bool toWide) {
    std::string charset = CharsetOf(codePage);
    // Reopens only when the code page or its resolved charset changes. A failed open is cached as
    // well, and it is not retried until that changes.
    if (codePage != codePage_ || charset != charset_) {
      if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
      cd_ = toWide ? iconv_open("UTF-16LE", charset.c_str()) : iconv_open(charset.c_str(), "UTF-16LE");
      codePage_ = codePage;
      charset_ = charset;
    }
    return cd_;
  }

 private:
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
  int codePage_ = -1;
  std::string charset_;
};

// Converts as far as the output allows; invalid input bytes become '?'.
size_t RunIconv(iconv_t cd, const char *in, size_t inLength, char *out, size_t outCapacity) {
  // Resets the converter's shift state left over from earlier input.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char *inPtr = const_cast<char *>(in);
  char *outPtr = out;
  size_t outLeft = outCapacity;
  while (inLength > 0) {
    size_t rc = iconv(cd, &inPtr, &inLength, &outPtr, &outLeft);
    // A result other than -1 means all input was consumed.
    if (rc != static_cast<size_t>(-1)) break;
    // The output is full, and what fits is kept.
    if (errno == E2BIG) break;
    // EILSEQ or EINVAL: skip one input unit and mark it.
    size_t skip = inLength >= 2 ? 1 : inLength;
    inPtr += skip;
    inLength -= skip;
    // Stops unless at least two output bytes remain.
    if (outLeft < 2) break;
    *outPtr++ = '?';
    --outLeft;
  }
  // Returns the number of bytes written, without a terminator.
  return outCapacity - outLeft;
}

}  // namespace

size_t WideLength(const char16_t *text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

const char16_t *Utf8ToWideRing(const char *utf8) {
  char16_t *out = NextWide();
  if (utf8) Utf8ToUtf16(utf8, std::strlen(utf8), out, kWideRingUnits);
  return out;
}

const char *WideToUtf8Ring(const char16_t *text) {
  char *out = NextNarrow();
  if (text) Utf16ToUtf8(text, out, kNarrowRingLimit);
  return out;
}

const char16_t *CodePageToWideRing(const char *text, int codePage) {
  if (codePage == LV_CODEPAGE_UTF8) return Utf8ToWideRing(text);
  char16_t *out = NextWide();
  if (text == nullptr) return out;
  thread_local Converter converter;
  iconv_t cd = converter.Get(codePage, true);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Unknown code page: keep ASCII, mark the rest.
    size_t n = 0;
    // Bytes from 0x80 up become '?'.
    for (const char *p = text; *p && n < kWideRingUnits - 1; ++p)
      out[n++] = static_cast<unsigned char>(*p) < 0x80 ? static_cast<char16_t>(*p) : u'?';
    out[n] = 0;
    return out;
  }
  // The capacity excludes one unit, which the terminator needs.
  size_t bytes = RunIconv(cd, text, std::strlen(text), reinterpret_cast<char *>(out),
                          (kWideRingUnits - 1) * sizeof(char16_t));
  size_t units = bytes / sizeof(char16_t);
  // Never end on the first half of a surrogate pair.
  if (units > 0 && out[units - 1] >= 0xD800 && out[units - 1] <= 0xDBFF) --units;
  out[units] = 0;
  return out;
}

const char *WideToCodePageRing(const char16_t *text, int codePage) {
  if (codePage == LV_CODEPAGE_UTF8) return WideToUtf8Ring(text);
  char *out = NextNarrow();
  if (text == nullptr) return out;
  thread_local Converter converter;
  iconv_t cd = converter.Get(codePage, false);
  size_t units = WideLength(text);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    size_t n = 0;
    for (size_t i = 0; i < units && n < kNarrowRingLimit; ++i)
      out[n++] = text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    out[n] = 0;
    return out;
  }
  size_t bytes = RunIconv(cd, reinterpret_cast<const char *>(text), units * sizeof(char16_t), out,
                          kNarrowRingLimit);
  out[bytes] = 0;
  return out;
}

const char *NarrowArgToUtf8(const char *text) {
  if (text == nullptr) return nullptr;
  int codePage = g_codePage.load();
  // For UTF-8 the argument itself is returned, not a copy.
  if (codePage == LV_CODEPAGE_UTF8) return text;
  // Other pages go through UTF-16, so this uses one slot from each ring.
  return WideToUtf8Ring(CodePageToWideRing(text, codePage));
}

const char *Utf8ToCallerNarrow(const char *utf8) {
  return WideToCodePageRing(Utf8ToWideRing(utf8), g_codePage.load());
}

}  // namespace lv

extern "C" {

LV_API const char16_t *lv_string_to_unicode(const char *utf8) {
  return lv::Guarded<const char16_t *>(u"", [&] {
    lv::ApiLock lock;
    // When the library is not initialised, the result is an empty ring string rather than null.
    return lv::Utf8ToWideRing(lv::State().initialised ? utf8 : nullptr);
  });
}

LV_API const char *lv_string_from_unicode(const char16_t *text) {
  return lv::Guarded<const char *>("", [&] {
    lv::ApiLock lock;
    return lv::WideToUtf8Ring(lv::State().initialised ? text : nullptr);
  });
}

LV_API int lv_string_set_MBCS_codepage(int codepage) {
  // Stored without the lock or any check, and used by later conversions; a page that iconv cannot
  // open makes them keep ASCII only.
  lv::g_codePage.store(codepage);
  return codepage;
}

}  // extern "C"

