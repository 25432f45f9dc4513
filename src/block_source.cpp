// The block source: a block of the text, its newlines and CR bytes found a
// word of 64 bytes at a time, and its lines handed on one by one.
#include "src/block_source.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace selkora {

namespace {

constexpr std::size_t kWord = 64;
constexpr std::size_t kNone = ~std::size_t{0};
// A long line's part leaves at most the start of one character behind.
constexpr std::size_t kHeldBack = 4;

// The newlines and CR bytes of 64 bytes, as bits.
struct Marks {
  std::uint64_t newlines, crs;
};

inline Marks marks_of(const char* p) {
#if defined(__SSE2__)
  const auto* v = reinterpret_cast<const __m128i*>(p);
  const __m128i v0 = _mm_loadu_si128(v), v1 = _mm_loadu_si128(v + 1);
  const __m128i v2 = _mm_loadu_si128(v + 2), v3 = _mm_loadu_si128(v + 3);
  const auto bits = [](__m128i e0, __m128i e1, __m128i e2, __m128i e3) {
    const auto m = [](__m128i e) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(e)));
    };
    return m(e0) | m(e1) << 16 | m(e2) << 32 | m(e3) << 48;
  };
  const __m128i newline = _mm_set1_epi8('\n');
  Marks m{bits(_mm_cmpeq_epi8(v0, newline), _mm_cmpeq_epi8(v1, newline),
               _mm_cmpeq_epi8(v2, newline), _mm_cmpeq_epi8(v3, newline)),
          0};
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i c0 = _mm_cmpeq_epi8(v0, cr), c1 = _mm_cmpeq_epi8(v1, cr);
  const __m128i c2 = _mm_cmpeq_epi8(v2, cr), c3 = _mm_cmpeq_epi8(v3, cr);
  // Most words of most captures hold no CR: one test tells.
  if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3))) != 0)
    m.crs = bits(c0, c1, c2, c3);
  return m;
#else
  Marks m{0, 0};
  for (std::size_t k = 0; k < kWord; ++k) {
    m.newlines |= static_cast<std::uint64_t>(p[k] == '\n') << k;
    m.crs |= static_cast<std::uint64_t>(p[k] == '\r') << k;
  }
  return m;
#endif
}

inline std::size_t lowest(std::uint64_t bits) {
  return static_cast<std::size_t>(__builtin_ctzll(bits));
}

// Where a line that comes in parts may be cut: before its last byte that is
// not a UTF-8 continuation byte, looking back no further than a character
// is long; at its end when they all are.
std::size_t part_end(const char* p, std::size_t n) {
  for (std::size_t k = n; k > 0 && k + kHeldBack > n; --k)
    if ((static_cast<unsigned char>(p[k - 1]) & 0xC0) != 0x80) return k - 1;
  return n;
}

}  // namespace

BlockSource::BlockSource(platform::TextReader& reader, std::size_t block)
    : reader_(reader),
      block_size_(std::max<std::size_t>(block, 1)),
      // Not cleared: a small file's block takes the memory of its size alone.
      storage_(new char[std::max(block_size_, kHeldBack + 1) + kWord]),
      block_(storage_.get()),
      first_cr_(kNone) {}

bool BlockSource::fill() {
  if (!more_) return false;
  if (line_ > 0) {
    // The line under way to the front, to be scanned again there.
    const std::size_t rest = have_ - line_;
    std::memmove(block_, block_ + line_, rest);
    touched_ += rest;
    have_ = rest;
    line_ = scanned_ = 0;
    first_cr_ = kNone;
  }
  newlines_ = crs_ = 0;
  // Room for one byte more whatever the line under way holds.
  const std::size_t target = std::max(block_size_, have_ + 1);
  fresh_ = have_;
  while (have_ < target) {
    const std::size_t n = reader_.read(block_ + have_, target - have_);
    if (n == 0) {
      more_ = false;
      break;
    }
    have_ += n;
  }
  touched_ += have_ - fresh_;
  // The scan reads whole words.
  std::memset(block_ + have_, 0, kWord);
  return true;
}

void BlockSource::skip() {
  have_ = fresh_ = line_ = scanned_ = 0;
  newlines_ = crs_ = 0;
  first_cr_ = kNone;
}

// Frees block_[line_ .. end) of its CR bytes in place, from the first one
// found, and returns its new end.
inline std::size_t BlockSource::drop_cr(std::size_t end) {
  if (first_cr_ >= end) return end;
  if (first_cr_ == end - 1) return end - 1;  // the CR of a CR LF: the line's only one
  std::size_t w = first_cr_;
  for (std::size_t r = first_cr_; r < end; ++r)
    if (block_[r] != '\r') block_[w++] = block_[r];
  touched_ += end - first_cr_;
  return w;
}

// The scan of one word: its bits of the bytes not scanned before, and none
// past the text.
inline void BlockSource::scan_word() {
  word_ = scanned_ & ~(kWord - 1);
  const Marks m = marks_of(block_ + word_);
  const std::size_t from = scanned_ - word_;
  const std::size_t to = std::min(kWord, have_ - word_);
  std::uint64_t inside = ~std::uint64_t{0} << from;
  if (to < kWord) inside &= (std::uint64_t{1} << to) - 1;
  newlines_ = m.newlines & inside;
  crs_ = m.crs & inside;
  touched_ += to - from;
  scanned_ = word_ + to;
}

bool BlockSource::next(LinePart* part) {
  for (;;) {
    if (newlines_ != 0) {
      const std::size_t bit = lowest(newlines_);
      const std::size_t newline = word_ + bit;
      newlines_ &= newlines_ - 1;
      const std::uint64_t before = crs_ & ((std::uint64_t{1} << bit) - 1);
      if (before != 0) {
        if (first_cr_ == kNone) first_cr_ = word_ + lowest(before);
        crs_ &= ~before;
      }
      std::size_t end = newline;
      if (first_cr_ != kNone) {
        end = drop_cr(newline);
        first_cr_ = kNone;
      }
      *part = {block_ + line_, end - line_, true, true};
      line_ = newline + 1;
      return true;
    }
    // The word's CR bytes after its last newline belong to the line under way.
    if (crs_ != 0) {
      if (first_cr_ == kNone) first_cr_ = word_ + lowest(crs_);
      crs_ = 0;
    }
    if (scanned_ == have_) return at_block_end(part);
    scan_word();
  }
}

bool BlockSource::at_block_end(LinePart* part) {
  if (!more_) {
    if (last_given_) return false;
    last_given_ = true;
    // The last line, without a newline (gets() gives none for CR bytes alone).
    *part = {block_ + line_, drop_cr(have_) - line_, true, false};
    return true;
  }
  if (have_ - line_ <= block_size_ / 2) return false;  // the line goes on in the next fill
  // A line longer than half the block goes on in parts; the cut is made in
  // the text without its CR bytes, where the readings see the characters.
  have_ = scanned_ = drop_cr(have_);
  first_cr_ = kNone;
  const std::size_t cut = line_ + part_end(block_ + line_, have_ - line_);
  if (cut == line_) return false;  // too little to cut: the next fill brings more
  *part = {block_ + line_, cut - line_, false, false};
  line_ = cut;
  return true;
}

}  // namespace selkora
