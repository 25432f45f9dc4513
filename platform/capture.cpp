// Captures in UTF-8: the encoding asked for, the check that a text is
// UTF-8, its conversion to Shift-JIS through code page 932, and the echo of
// UTF-8 lines on a terminal.
#include "platform/capture.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ascii.hpp"

namespace platform {

namespace {

constexpr std::uint16_t kGeta = 0x81AC;  // 〓, for what Shift-JIS cannot hold
constexpr char kPlaceholder = '?';

// ---- UTF-8 sequences -------------------------------------------------------

using sjis::Utf8Sequence;
using sjis::utf8_sequence;

// The offset of the first byte of 0x80 or above in p[0 .. n), or n.
std::size_t ascii_run(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// ---- the processor -------------------------------------------------------------

#if defined(__x86_64__)
// Whether AVX2 can run: the processor has it and the system keeps its
// registers. Asked once, when a text first needs it, never at start-up
// (__builtin_cpu_supports would ask at every start, and cpuid is slow
// under a hypervisor).
bool avx2_usable() {
  static const bool usable = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
    if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return false;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    constexpr unsigned kVectorState = 0x6;  // the XMM and YMM registers
    if ((low & kVectorState) != kVectorState) return false;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return (b & bit_AVX2) != 0;
  }();
  return usable;
}
#endif

// ---- the bulk of a text, 32 bytes at a time ------------------------------------
//
// The check of Keiser and Lemire ("Validating UTF-8 in less than one
// instruction per byte", 2021): each byte with the one before it is looked
// up in three 16-entry tables of error bits by the nibbles, and a byte that
// must be the second or third continuation byte of its character is told
// by the bytes two and three before it. An error in a pair shows as a bit
// set in all three lookups.

struct Bulk {
  std::size_t checked;  // bytes checked, a multiple of 32; may end inside a character
  bool error;
  bool multibyte;
};

#if defined(__x86_64__)

// The error bits, each a kind of bad pair of bytes.
constexpr unsigned char kTooShort = 1 << 0;      // a lead byte, then ASCII or a lead byte
constexpr unsigned char kTooLong = 1 << 1;       // ASCII, then a continuation byte
constexpr unsigned char kOverlong3 = 1 << 2;     // 11100000 100_____
constexpr unsigned char kTooLarge = 1 << 3;      // above U+10FFFF: 11110100 1001____ and up
constexpr unsigned char kSurrogate = 1 << 4;     // 11101101 101_____
constexpr unsigned char kOverlong2 = 1 << 5;     // 1100000_ 10______
constexpr unsigned char kTooLarge1000 = 1 << 6;  // above U+10FFFF: 11110101 1000____ and up
constexpr unsigned char kOverlong4 = 1 << 6;     // 11110000 1000____ (shares the bit)
constexpr unsigned char kTwoConts = 1 << 7;      // a continuation byte, then another
constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoConts;

// By the high nibble of the first byte of a pair.
constexpr unsigned char kFirstHigh[16] = {
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTwoConts,
    kTwoConts,
    kTwoConts,
    kTwoConts,
    kTooShort | kOverlong2,
    kTooShort,
    kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,
};
// By the low nibble of the first byte.
constexpr unsigned char kFirstLow[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,
    kCarry | kOverlong2,
    kCarry,
    kCarry,
    kCarry | kTooLarge,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
};
// By the high nibble of the second byte.
constexpr unsigned char kSecondHigh[16] = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
};

__attribute__((target("avx2"))) __m256i table(const unsigned char (&t)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
}

// p[0 .. n) begins at a character boundary.
__attribute__((target("avx2"))) Bulk check_avx2(const unsigned char* p, std::size_t n) {
  const __m256i first_high = table(kFirstHigh), first_low = table(kFirstLow);
  const __m256i second_high = table(kSecondHigh);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  __m256i prev = zero, error = zero, any = zero;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    any = _mm256_or_si256(any, in);
    if (_mm256_movemask_epi8(in) != 0 || _mm256_movemask_epi8(prev) != 0) {
      // The bytes 1, 2 and 3 before each byte.
      const __m256i carried = _mm256_permute2x128_si256(prev, in, 0x21);
      const __m256i prev1 = _mm256_alignr_epi8(in, carried, 15);
      const __m256i prev2 = _mm256_alignr_epi8(in, carried, 14);
      const __m256i prev3 = _mm256_alignr_epi8(in, carried, 13);
      const __m256i hi1 = _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble);
      const __m256i lo1 = _mm256_and_si256(prev1, nibble);
      const __m256i hi2 = _mm256_and_si256(_mm256_srli_epi16(in, 4), nibble);
      const __m256i special =
          _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(first_high, hi1),
                                            _mm256_shuffle_epi8(first_low, lo1)),
                           _mm256_shuffle_epi8(second_high, hi2));
      // A third or fourth byte: two after a lead of three or more, three after one of four.
      const __m256i third =
          _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
      const __m256i fourth =
          _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
      const __m256i must = _mm256_and_si256(_mm256_or_si256(third, fourth),
                                            _mm256_set1_epi8(static_cast<char>(0x80)));
      error = _mm256_or_si256(error, _mm256_xor_si256(must, special));
    }
    prev = in;
  }
  return {i, _mm256_testz_si256(error, error) == 0, _mm256_movemask_epi8(any) != 0};
}

#endif

// The bulk check of the machine, or none (0 bytes checked).
Bulk check_bulk(const unsigned char* p, std::size_t n) {
#if defined(__x86_64__)
  if (avx2_usable()) return check_avx2(p, n);
#endif
  (void)p;
  (void)n;
  return {0, false, false};
}

// The end of the bulk's last whole character: the bulk may end inside one,
// which is then checked again.
std::size_t bulk_end(const unsigned char* p, std::size_t end) {
  for (std::size_t back = 1; back <= 3; ++back) {
    const unsigned char b = p[end - back];
    if (b >= 0xC0) {
      const auto length = static_cast<std::size_t>(sjis::utf8_length(b));
      if (length == 0 || back < length) end -= back;
      break;
    }
    if (b < 0x80) break;
  }
  return end;
}

// ---- names of the encodings ------------------------------------------------

struct EncodingName {
  const char* name;
  Encoding encoding;
};
constexpr EncodingName kEncodingNames[] = {
    {"sjis", Encoding::kShiftJis},  {"shift_jis", Encoding::kShiftJis},
    {"cp932", Encoding::kShiftJis}, {"utf-8", Encoding::kUtf8},
    {"utf8", Encoding::kUtf8},
};

}  // namespace

Encoding requested_encoding() {
  const char* value = std::getenv("SELKORA_ENCODING");
  if (value == nullptr) return Encoding::kDetect;
  for (const EncodingName& e : kEncodingNames)
    if (equal_folded(value, e.name)) return e.encoding;
  return Encoding::kDetect;
}

// ---- Utf8Check ---------------------------------------------------------------

void Utf8Check::feed(const char* text, std::size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  // First finish the sequence the last block left unfinished.
  while (valid_ && held_ > 0 && i < n) {
    unfinished_[held_++] = p[i++];
    const Utf8Sequence s = utf8_sequence(unfinished_, static_cast<std::size_t>(held_));
    if (s.kind == Utf8Sequence::kInvalid) valid_ = false;
    if (s.kind == Utf8Sequence::kValid) held_ = 0;
  }
  const std::size_t before = fed_;
  fed_ += n;
  if (!valid_ || held_ > 0) return;
  // A Shift-JIS text shows itself in its first lines: the start of a text
  // is checked a sequence at a time, so such a text is told without the
  // bulk check and without asking the processor what it has.
  if (before < kFirstStretch) i = check_sequences(p, i, std::min(n, i + kFirstStretch - before), n);
  // The bulk in chunks, so a fault ends the check soon after it.
  while (valid_ && n - i >= kBulkChunk / 8) {
    const Bulk bulk = check_bulk(p + i, std::min(n - i, kBulkChunk));
    if (bulk.checked == 0) break;
    if (bulk.error) {
      valid_ = false;
      return;
    }
    multibyte_ = multibyte_ || bulk.multibyte;
    i = bulk_end(p, i + bulk.checked);
  }
  check_sequences(p, i, n, n);
}

std::size_t Utf8Check::check_sequences(const unsigned char* p, std::size_t i, std::size_t stop,
                                       std::size_t n) {
  while (valid_ && i < stop) {
    i += ascii_run(p + i, stop - i);
    if (i >= stop) break;
    multibyte_ = true;
    const Utf8Sequence s = utf8_sequence(p + i, n - i);
    if (s.kind == Utf8Sequence::kInvalid) valid_ = false;
    if (s.kind == Utf8Sequence::kShort) {
      held_ = static_cast<int>(n - i);
      std::memcpy(unfinished_, p + i, n - i);
    }
    i += static_cast<std::size_t>(s.length);
  }
  return i;
}

// ---- Utf8ToShiftJis -----------------------------------------------------------

struct Utf8ToShiftJis::Impl {
  // The code of each code point of the Basic Multilingual Plane, 0 until it
  // is looked up. Zero pages from calloc: only those a text touches are
  // ever made.
  std::uint16_t* codes = static_cast<std::uint16_t*>(std::calloc(0x10000, sizeof(std::uint16_t)));

  Impl() {
    if (codes == nullptr) throw std::bad_alloc();
  }
  ~Impl() { std::free(codes); }

  std::uint16_t code_of(char32_t cp) {
    // Code page 932 holds nothing beyond the Basic Multilingual Plane.
    if (cp > 0xFFFF) return kGeta;
    const std::uint16_t code = codes[cp];
    return code != 0 ? code : look_up(cp);
  }

  template <bool kWrite>
  Step convert(const unsigned char* p, std::size_t n, char* out, int room);

  std::uint16_t look_up(char32_t cp) {
    std::uint16_t code = sjis::cp932_code(cp);
    if (code == 0) code = kGeta;
    codes[cp] = code;
    return code;
  }
};

Utf8ToShiftJis::Utf8ToShiftJis() : impl_(std::make_unique<Impl>()) {}
Utf8ToShiftJis::~Utf8ToShiftJis() = default;

// take(), with the bytes written or only counted.
template <bool kWrite>
Utf8ToShiftJis::Step Utf8ToShiftJis::Impl::convert(const unsigned char* p, std::size_t n, char* out,
                                                   int room) {
  std::uint16_t* const table = codes;
  std::size_t i = 0;
  int made = 0;
  while (made < room && i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      // ASCII eight bytes at a time while they last.
      while (made + 8 <= room && i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if ((word & 0x8080808080808080u) != 0) break;
        if constexpr (kWrite) std::memcpy(out + made, &word, 8);
        made += 8;
        i += 8;
      }
      if (i < n && p[i] < 0x80 && made < room) {
        if constexpr (kWrite) out[made] = static_cast<char>(p[i]);
        ++made;
        ++i;
      }
      continue;
    }
    std::uint16_t code;
    // Most of a Japanese text: three bytes, no surrogate, no overlong form.
    if ((b & 0xF0) == 0xE0 && b != 0xE0 && b != 0xED && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 &&
        (p[i + 2] & 0xC0) == 0x80) {
      const auto cp =
          static_cast<char32_t>((b & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
      code = table[cp];
      if (code == 0) code = look_up(cp);
      i += 3;
    } else {
      const Utf8Sequence s = utf8_sequence(p + i, n - i);
      code = s.kind == Utf8Sequence::kValid ? code_of(s.code_point) : kGeta;
      i += static_cast<std::size_t>(s.length);
    }
    if (code < 0x100) {
      if constexpr (kWrite) out[made] = static_cast<char>(code);
      ++made;
      continue;
    }
    if constexpr (kWrite) out[made] = static_cast<char>(code >> 8);
    if (made + 1 == room) return {i, made + 1, code & 0xFF};
    if constexpr (kWrite) out[made + 1] = static_cast<char>(code & 0xFF);
    made += 2;
  }
  return {i, made, -1};
}

Utf8ToShiftJis::Step Utf8ToShiftJis::take(const char* text, std::size_t n, char* out, int room) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  return out != nullptr ? impl_->convert<true>(p, n, out, room)
                        : impl_->convert<false>(p, n, out, room);
}

#if defined(__x86_64__)
// The Shift-JIS bytes at most that the 32 bytes at p make, those of
// `counted` alone, as four sums.
__attribute__((target("avx2"))) inline __m256i weights_avx2(const unsigned char* p,
                                                            __m256i counted) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i ascii = _mm256_cmpgt_epi8(v, _mm256_set1_epi8(-1));
  const __m256i lead = _mm256_andnot_si256(ascii, _mm256_cmpgt_epi8(v, _mm256_set1_epi8(-65)));
  const __m256i weight = _mm256_or_si256(_mm256_and_si256(ascii, _mm256_set1_epi8(1)),
                                         _mm256_and_si256(lead, _mm256_set1_epi8(2)));
  return _mm256_sad_epu8(_mm256_and_si256(weight, counted), _mm256_setzero_si256());
}

// Utf8ToShiftJis::most 32 bytes at a time; n >= 32.
__attribute__((target("avx2"))) std::size_t most_avx2(const unsigned char* p, std::size_t n) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i sum = zero;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32)
    sum = _mm256_add_epi64(sum, weights_avx2(p + i, _mm256_set1_epi8(-1)));
  if (i < n) {
    // The last 32 bytes, of which those counted already are masked out.
    const __m256i index =
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i fresh =
        _mm256_cmpgt_epi8(index, _mm256_set1_epi8(static_cast<char>(31 - (n - i))));
    sum = _mm256_add_epi64(sum, weights_avx2(p + n - 32, fresh));
  }
  const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  return static_cast<std::size_t>(_mm_cvtsi128_si64(half)) +
         static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
}
#endif

std::size_t Utf8ToShiftJis::most(const char* text, std::size_t n) {
  // ASCII makes one byte, a character of two bytes or more at most two.
  const auto* p = reinterpret_cast<const unsigned char*>(text);
#if defined(__x86_64__)
  if (n >= 32 && avx2_usable()) return most_avx2(p, n);
#endif
  std::size_t bytes = 0, i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // The bytes the 16 bytes at `at` make, those of `counted` alone.
  auto weights = [&](const unsigned char* at, __m128i counted) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i ascii = _mm_cmpgt_epi8(v, _mm_set1_epi8(-1));
    const __m128i lead = _mm_andnot_si128(ascii, _mm_cmpgt_epi8(v, _mm_set1_epi8(-65)));
    const __m128i weight =
        _mm_or_si128(_mm_and_si128(ascii, _mm_set1_epi8(1)), _mm_and_si128(lead, _mm_set1_epi8(2)));
    return _mm_sad_epu8(_mm_and_si128(weight, counted), zero);
  };
  const __m128i all = _mm_set1_epi8(-1);
  __m128i sum = zero;
  for (; i + 16 <= n; i += 16) sum = _mm_add_epi64(sum, weights(p + i, all));
  if (i < n && n >= 16) {
    // The last 16 bytes, of which those counted already are masked out.
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i fresh = _mm_cmpgt_epi8(index, _mm_set1_epi8(static_cast<char>(15 - (n - i))));
    sum = _mm_add_epi64(sum, weights(p + n - 16, fresh));
    i = n;
  }
  bytes = static_cast<std::size_t>(_mm_cvtsi128_si64(sum)) +
          static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
  for (; i < n; ++i) bytes += p[i] < 0x80 ? 1 : p[i] >= 0xC0 ? 2 : 0;
#else
  for (; i < n; ++i) bytes += p[i] < 0x80 ? 1 : p[i] >= 0xC0 ? 2 : 0;
#endif
  return bytes;
}

// ---- whole texts ---------------------------------------------------------------

std::string to_shift_jis(std::string_view utf8) {
  Utf8ToShiftJis converter;
  std::string out;
  char buffer[256];
  std::size_t i = 0;
  while (i < utf8.size()) {
    const Utf8ToShiftJis::Step step =
        converter.take(utf8.data() + i, utf8.size() - i, buffer, sizeof buffer - 1);
    out.append(buffer, static_cast<std::size_t>(step.produced));
    if (step.cut >= 0) out += static_cast<char>(step.cut);
    i += step.consumed;
  }
  return out;
}

bool is_utf8(std::string_view text) {
  Utf8Check check;
  check.feed(text.data(), text.size());
  return check.is_utf8();
}

std::string utf8_for_terminal(std::string_view utf8, const sjis::Codeset& codeset) {
  static Utf8ToShiftJis converter;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      const bool shown = p[i] >= 0x20 ? p[i] != 0x7F : p[i] == '\t' || p[i] == '\n';
      out += shown ? static_cast<char>(p[i]) : kPlaceholder;
      ++i;
      continue;
    }
    const Utf8Sequence s = utf8_sequence(p + i, n - i);
    std::string shown;
    if (s.kind == Utf8Sequence::kValid) shown = codeset.encode(s.code_point);
    if (shown.empty()) {
      // As many placeholders as the character's columns in the list.
      char sjis[2];
      const Utf8ToShiftJis::Step step =
          converter.take(utf8.data() + i, static_cast<std::size_t>(s.length), sjis, 2);
      shown.assign(static_cast<std::size_t>(step.produced), kPlaceholder);
    }
    out += shown;
    i += static_cast<std::size_t>(s.length);
  }
  return out;
}

}  // namespace platform
