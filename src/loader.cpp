// Loading the input file into the message list.
//
// The file is scanned in blocks: the newlines of a block are found at once,
// and the message-line rule is tested only where a piece begins, that is at
// the start of a line and every 80 bytes further into a longer line, exactly
// where reading with fgets(buf, 81) would cut it. Only the pieces that are
// message lines are copied.
//
// A UTF-8 capture is read as the Shift-JIS text iconv would make of it, so
// its pieces are cut by Shift-JIS bytes; the characters of each stored
// piece are kept as they stand in the file for the echo. Which encoding a
// file has is known only at its end. A file that fits in one block is
// checked whole before its first line is judged and read once. In a longer
// one, once a byte of 0x80 or above comes in text that is still UTF-8, a
// UTF-8 reading starts from where the Shift-JIS one stands (the text before
// was ASCII, the same in both) and the two go on side by side until the
// file shows which it is.
#include "src/loader.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/console.hpp"
#include "src/store.hpp"

namespace selkora {

namespace {

constexpr int kNumberField = 5;
constexpr int kPiece = kInputPiece - 1;
// The block: a capture of 1500 lines fits whole in the first read.
constexpr std::size_t kBlock = std::size_t{1} << 18;
constexpr std::size_t kSteadyBlock = std::size_t{1} << 16;
constexpr std::size_t kSmallestBlock = 1024;
std::size_t block_size = kBlock;
// Text enough for one whole piece whatever the encoding, so a line that
// comes in parts is judged a piece at a time.
constexpr std::size_t kWindow = 256;
// Bytes the block has past its end, so it is marked 64 bytes at a time.
constexpr std::size_t kMarkPad = 64;

// atol on a NUL-terminated text: white space, an optional sign, digits.
long read_number(const char* s) {
  while (platform::is_ascii_space(static_cast<unsigned char>(*s))) ++s;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  long value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) value = value * 10 + (*s - '0');
  return negative ? -value : value;
}

// Where the message lines of one reading of the file go.
struct Sink {
  char** slots;
  std::int16_t* numbers;
  OriginalLines* originals = nullptr;  // a UTF-8 reading's
  int count = 0;                       // reaches lmax + 1 when the spare slot is used

  bool full() const { return count > lmax; }

  // Stores a piece as hstrcpy would copy it: up to a NUL byte. `original`
  // holds the piece's characters as the file has them.
  void store(const char* piece, int length, bool newline, std::int16_t number,
             std::string_view original = {}) {
    char* slot = slots[count];
    const void* nul = std::memchr(piece, '\0', static_cast<std::size_t>(length));
    const int kept =
        nul != nullptr ? static_cast<int>(static_cast<const char*>(nul) - piece) : length;
    std::memcpy(slot, piece, static_cast<std::size_t>(kept));
    int end = kept;
    if (nul == nullptr && newline) slot[end++] = '\n';
    slot[end] = '\0';
    numbers[count] = number;
    if (originals != nullptr) {
      // Only U+0000 makes a NUL byte.
      originals->set(count, nul != nullptr ? original.substr(0, original.find('\0')) : original);
    }
    ++count;
  }
};

// The text as read: a byte is a byte of the piece.
struct AsRead {
  static constexpr bool kBytewise = true;
  struct Step {
    std::size_t consumed;  // bytes of the input taken
    int produced;          // bytes of the piece made
    int cut;               // always -1: no character is cut
  };
  // Takes up to `room` bytes; out may be null when only the count matters.
  Step take(const char* in, std::size_t n, char* out, int room) const {
    const std::size_t k = std::min(n, static_cast<std::size_t>(room));
    if (out != nullptr) std::memcpy(out, in, k);
    return {k, static_cast<int>(k), -1};
  }
  std::size_t most(const char*, std::size_t n) const { return n; }
};

// UTF-8 as the Shift-JIS that code page 932 makes of it.
struct FromUtf8 {
  static constexpr bool kBytewise = false;
  using Step = platform::Utf8ToShiftJis::Step;
  platform::Utf8ToShiftJis* converter;
  bool checked;  // every sequence of the text has been found UTF-8

  Step take(const char* in, std::size_t n, char* out, int room) const {
    return converter->take(in, n, out, room);
  }
  // At least as many Shift-JIS bytes as in[0 .. n) makes.
  std::size_t most(const char* in, std::size_t n) const {
    // Checked UTF-8 makes no more bytes than it has; a sequence that is not
    // UTF-8 makes 〓 of as little as one byte.
    if (!checked) return 2 * n;
    return n < kPiece ? n : platform::Utf8ToShiftJis::most(in, n);
  }
};

// The one converter of a run, made when a UTF-8 capture first needs it.
platform::Utf8ToShiftJis& converter() {
  static platform::Utf8ToShiftJis c;
  return c;
}

// Whether a number as atol reads it may begin at p (n bytes there): white
// space, a sign, then a digit, all within the number field.
inline bool number_begins(const char* p, std::size_t n) {
  const std::size_t field = std::min(n, static_cast<std::size_t>(kNumberField - 1));
  std::size_t k = 0;
  while (k < field && platform::is_ascii_space(static_cast<unsigned char>(p[k]))) ++k;
  if (k < field && (p[k] == '+' || p[k] == '-')) ++k;
  return k < field && p[k] >= '0' && p[k] <= '9';
}

// Whether p[0 .. n) is all ASCII.
bool ascii(const char* p, int n) {
  unsigned char any = 0;
  for (int i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
  return any < 0x80;
}

// Cuts the lines of one reading into pieces and stores the message lines.
template <class Code>
class Cutter {
 public:
  Cutter(Code code, Sink& sink, bool byte_order_mark = false)
      : code_(code), sink_(&sink), byte_order_mark_(byte_order_mark) {}
  // A reading that goes on from where `from` stands in the same text.
  template <class Other>
  Cutter(const Cutter<Other>& from, Code code, Sink& sink, bool byte_order_mark)
      : code_(code),
        sink_(&sink),
        carry_(from.carry_),
        tail_(from.tail_),
        byte_order_mark_(byte_order_mark) {}

  // The next part of the current line, CR bytes removed. `ends`: the line
  // ends after it, with a newline or (at the end of the text) without.
  void feed(const char* p, std::size_t n, bool ends, bool newline) {
    if (sink_->full()) return;
    if (byte_order_mark_) {
      // The file's first line: a UTF-8 byte-order mark is no text.
      byte_order_mark_ = false;
      if (n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
        p += 3;
        n -= 3;
      }
    }
    if (!tail_.empty()) {
      // Judge the pieces that begin in the held text first, with enough of
      // the new text behind them to finish each.
      const std::size_t held = tail_.size();
      const std::size_t joined = std::min(n, kWindow);
      tail_.append(p, joined);
      const bool all = joined == n;
      const std::size_t used = run(tail_.data(), tail_.size(), ends && all, newline);
      if (all) {
        if (ends)
          tail_.clear();
        else
          tail_.erase(0, used);
        return;
      }
      // With a whole window joined, the judging has passed the held text.
      tail_.clear();
      p += used - held;
      n -= used - held;
    }
    const std::size_t used = run(p, n, ends, newline);
    if (!ends) tail_.assign(p + used, n - used);
  }

 private:
  // Judges the pieces of p[0 .. n), which begins at a piece start, and
  // returns the bytes used: all of them once the line is done, else up to
  // the first piece start that is not yet followed by a whole window.
  std::size_t run(const char* p, std::size_t n, bool ends, bool newline) {
    const char* q = p;
    const char* const e = p + n;
    for (;;) {
      if (sink_->full()) return n;
      const auto left = static_cast<std::size_t>(e - q);
      if (!ends && left < kWindow) return static_cast<std::size_t>(q - p);
      if constexpr (Code::kBytewise) {
        // The piece is the next 80 bytes themselves.
        if (left < kNumberField) break;
        std::int16_t number;
        if (q[kNumberField - 1] == ' ' && is_message_line(q, kNumberField, &number)) {
          const int length = static_cast<int>(std::min(left, static_cast<std::size_t>(kPiece)));
          sink_->store(q, length, length < kPiece && newline, number);
        }
        if (left < static_cast<std::size_t>(kPiece)) break;
        q += kPiece;
        continue;
      }
      char piece[kPiece + 1];
      const int lead_in = carry_ >= 0 ? 1 : 0;  // the trail byte the last piece cut off
      if (lead_in != 0) piece[0] = static_cast<char>(carry_);
      const int room = kPiece - lead_in;
      std::int16_t number = 0;
      bool message = false;
      // A piece that begins with the second byte of a character, or whose
      // number field holds no digit before its first other character, is
      // none: only ASCII makes white space, signs and digits.
      if (lead_in == 0 && number_begins(q, left)) {
        if (left >= kNumberField && ascii(q, kNumberField)) {
          message = q[kNumberField - 1] == ' ' && is_message_line(q, kNumberField, &number);
        } else {
          const typename Code::Step head = code_.take(q, left, piece, kNumberField);
          message = head.produced == kNumberField && is_message_line(piece, kNumberField, &number);
        }
      }
      // Without a piece of five bytes or more after this one, the line is done.
      if (!message && left < kWindow &&
          lead_in + code_.most(q, left) < static_cast<std::size_t>(kPiece + kNumberField))
        break;
      const typename Code::Step step =
          code_.take(q, left, message ? piece + lead_in : nullptr, room);
      const int length = lead_in + step.produced;
      // A piece shorter than 80 bytes holds the end of the line and its newline.
      if (message)
        sink_->store(piece, length, length < kPiece && newline, number,
                     std::string_view(q, step.consumed));
      q += step.consumed;
      carry_ = step.cut;
      if (length < kPiece) break;
    }
    carry_ = -1;
    return n;
  }

  template <class Other>
  friend class Cutter;

 public:
  // At a line's start, holding nothing: the next feed begins a line.
  bool idle() const { return tail_.empty() && carry_ < 0 && !byte_order_mark_; }
  const Code& code() const { return code_; }

 private:
  Code code_;
  Sink* sink_;
  int carry_ = -1;
  std::string tail_;  // the unjudged text of a line that arrives in parts
  bool byte_order_mark_;
};

// The reading of the file as UTF-8: straight into the list when the file is
// known to be UTF-8 from the start, else beside the Shift-JIS reading with
// slots of its own until the file turns out to be UTF-8.
struct Utf8Reading {
  // Into the list.
  Utf8Reading(bool checked, bool byte_order_mark)
      : sink{linebuf, linenumber, &original_lines},
        cutter(FromUtf8{&converter(), checked}, sink, byte_order_mark) {
    original_lines.reset(lmax + 1);
  }
  // Goes on from the Shift-JIS reading of an ASCII text so far.
  Utf8Reading(const Sink& sjis, const Cutter<AsRead>& where, bool byte_order_mark)
      : block(new char[(static_cast<std::size_t>(lmax) + 1) * kSlotSize]()),
        slots(static_cast<std::size_t>(lmax) + 1),
        numbers(static_cast<std::size_t>(lmax) + 1),
        sink{slots.data(), numbers.data(), &originals},
        cutter(where, FromUtf8{&converter(), true}, sink, byte_order_mark) {
    for (std::size_t k = 0; k < slots.size(); ++k) slots[k] = block.get() + k * kSlotSize;
    originals.reset(lmax + 1);
    for (int k = 0; k < sjis.count; ++k) {
      std::memcpy(slots[static_cast<std::size_t>(k)], sjis.slots[k], kSlotSize);
      numbers[static_cast<std::size_t>(k)] = sjis.numbers[k];
      std::string_view text = sjis.slots[k];
      if (text.ends_with('\n')) text.remove_suffix(1);
      originals.set(k, text);
    }
    sink.count = sjis.count;
  }
  Utf8Reading(const Utf8Reading&) = delete;
  Utf8Reading& operator=(const Utf8Reading&) = delete;

  // Makes this reading the list: every slot, so none keeps what the
  // Shift-JIS reading put there.
  void keep() {
    if (!block) return;
    for (int k = 0; k <= lmax; ++k) {
      std::memcpy(linebuf[k], slots[static_cast<std::size_t>(k)], kSlotSize);
      linenumber[k] = numbers[static_cast<std::size_t>(k)];
    }
    original_lines = std::move(originals);
  }

  std::unique_ptr<char[]> block;  // the slots of a reading beside the Shift-JIS one
  std::vector<char*> slots;
  std::vector<std::int16_t> numbers;
  OriginalLines originals;
  Sink sink;
  Cutter<FromUtf8> cutter;
};

// SWAR: the machine the program is built for may have no popcount.
inline int bit_count(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555u);
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

// The newlines and CR bytes of a block as bits, 64 bytes to a word, so a
// line's end and the CR bytes inside it are found without a search per line.
// Weighed, it also bounds the Shift-JIS length of the block's UTF-8 text: an
// ASCII byte makes one byte, a character of two bytes or more at most two,
// so a line's bound is a difference of two running sums.
class ByteMarks {
 public:
  // Marks block[0 .. size), where block[0 .. from) is marked already; the
  // block has kMarkPad readable bytes past its end.
  void mark(const char* block, std::size_t from, std::size_t size, bool weigh) {
    if (weigh && !weigh_) from = 0;
    weigh_ = weigh;
    size_ = size;
    const std::size_t words = (size + 63) / 64;
    if (newline_.size() < words) {
      newline_.resize(words);
      cr_.resize(words);
    }
    if (weigh && ascii_.size() < words) {
      ascii_.resize(words);
      lead_.resize(words);
      sums_.resize(words + 1);
    }
    for (std::size_t w = from / 64; w < words; ++w) mark_word(block + w * 64, w);
    if (size % 64 != 0) {
      const std::uint64_t inside = (std::uint64_t{1} << (size % 64)) - 1;
      newline_[words - 1] &= inside;
      cr_[words - 1] &= inside;
      if (weigh) {
        ascii_[words - 1] &= inside;
        lead_[words - 1] &= inside;
      }
    }
    if (!weigh) return;
    for (std::size_t w = from / 64; w < words; ++w)
      sums_[w + 1] =
          sums_[w] + static_cast<std::uint32_t>(bit_count(ascii_[w]) + 2 * bit_count(lead_[w]));
  }
  // The offset of the first newline at or after `from`, or the size.
  std::size_t newline_from(std::size_t from) const { return first(newline_, from); }
  // The offset of the first CR at or after `from`, or the size.
  std::size_t cr_from(std::size_t from) const { return first(cr_, from); }
  // Marked with weights: at least as many Shift-JIS bytes as UTF-8
  // block[a .. b) makes.
  std::size_t most(std::size_t a, std::size_t b) const { return sum_to(b) - sum_to(a); }

 private:
  std::size_t first(const std::vector<std::uint64_t>& bits, std::size_t from) const {
    if (from >= size_) return size_;
    std::size_t w = from / 64;
    std::uint64_t m = bits[w] & (~std::uint64_t{0} << (from % 64));
    const std::size_t words = (size_ + 63) / 64;
    while (m == 0) {
      if (++w == words) return size_;
      m = bits[w];
    }
    return w * 64 + static_cast<std::size_t>(__builtin_ctzll(m));
  }

  std::size_t sum_to(std::size_t x) const {
    const std::size_t w = x / 64;
    if (x % 64 == 0) return sums_[w];
    const std::uint64_t below = (std::uint64_t{1} << (x % 64)) - 1;
    return sums_[w] +
           static_cast<std::size_t>(bit_count(ascii_[w] & below) + 2 * bit_count(lead_[w] & below));
  }

  void mark_word(const char* p, std::size_t w) {
#if defined(__SSE2__)
    const auto* v = reinterpret_cast<const __m128i*>(p);
    const __m128i v0 = _mm_loadu_si128(v), v1 = _mm_loadu_si128(v + 1);
    const __m128i v2 = _mm_loadu_si128(v + 2), v3 = _mm_loadu_si128(v + 3);
    // The bytes of the word that pass `test`, as bits.
    auto bits = [&](auto test) {
      auto m = [&](__m128i x) {
        return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(test(x))));
      };
      return m(v0) | m(v1) << 16 | m(v2) << 32 | m(v3) << 48;
    };
    newline_[w] = bits([](__m128i x) { return _mm_cmpeq_epi8(x, _mm_set1_epi8('\n')); });
    cr_[w] = bits([](__m128i x) { return _mm_cmpeq_epi8(x, _mm_set1_epi8('\r')); });
    if (weigh_) {
      const std::uint64_t high = bits([](__m128i x) { return x; });
      ascii_[w] = ~high;
      // 0xC0 and above: above -65 as signed, and high.
      lead_[w] = high & bits([](__m128i x) { return _mm_cmpgt_epi8(x, _mm_set1_epi8(-65)); });
    }
#else
    std::uint64_t n = 0, c = 0, a = 0, l = 0;
    for (int k = 0; k < 64; ++k) {
      const auto b = static_cast<unsigned char>(p[k]);
      n |= static_cast<std::uint64_t>(b == '\n') << k;
      c |= static_cast<std::uint64_t>(b == '\r') << k;
      a |= static_cast<std::uint64_t>(b < 0x80) << k;
      l |= static_cast<std::uint64_t>(b >= 0xC0) << k;
    }
    newline_[w] = n;
    cr_[w] = c;
    if (weigh_) {
      ascii_[w] = a;
      lead_[w] = l;
    }
#endif
  }

  std::size_t size_ = 0;
  bool weigh_ = false;
  std::vector<std::uint64_t> newline_, cr_, ascii_, lead_;
  std::vector<std::uint32_t> sums_;  // by word: the weights of the words before it
};

// A line made free of CR bytes: its new end, and whether its bytes stayed
// where they were marked (no CR at all, or only that of a CR LF).
struct Text {
  std::size_t end;
  bool in_place;
};

// Makes block[from .. stop) free of CR bytes in place; `marks` tells where
// the CR bytes are.
Text drop_cr(char* block, std::size_t from, std::size_t stop, const ByteMarks& marks) {
  const std::size_t cr = marks.cr_from(from);
  if (cr >= stop) return {stop, true};
  if (cr == stop - 1) return {cr, true};  // the CR of a CR LF
  std::size_t w = cr;
  for (std::size_t r = cr; r < stop; ++r)
    if (block[r] != '\r') block[w++] = block[r];
  return {w, false};
}

// Where a line that comes in parts may be cut: before its last byte that is
// not a UTF-8 continuation byte, so no character of a UTF-8 reading is cut.
std::size_t part_end(const char* p, std::size_t n) {
  for (std::size_t k = n; k > 0 && k + 4 > n; --k)
    if ((static_cast<unsigned char>(p[k - 1]) & 0xC0) != 0x80) return k - 1;
  return n;
}

// Blanks, in the line of a slot as a UTF-8 capture holds it, the character
// whose Shift-JIS form begins at byte `at`: two blanks, as in the slot.
void blank_original(int slot, int at) {
  const std::string_view text = original_lines.line(slot);
  int sjis = 0;
  for (std::size_t i = 0; i < text.size();) {
    const platform::Utf8ToShiftJis::Step one =
        converter().take(text.data() + i, text.size() - i, nullptr, 1);
    if (sjis == at) {
      original_lines.blank(slot, i, one.consumed);
      return;
    }
    sjis += one.cut >= 0 ? 2 : 1;
    i += one.consumed;
  }
}

void cannot_read(const char* fn_r) {
  platform::out_error("\nERROR: ファイル %s を読み込めません。\n"_sj, fn_r);
  platform::dos_exit(255);
}

// The messages and the question once the file has been read: `count`
// message lines stored (lmax + 1 when the spare slot was needed).
void finish(int count, bool failed, const char* fn_r) {
  // A read error (a directory, an I/O error) would otherwise cut the list short unseen.
  if (failed) cannot_read(fn_r);
  if (count == 0) {
    platform::out_error("１行も読み込めませんでした(;_;)\n"_sj);
    platform::dos_exit(255);
  }
  if (count <= lmax) {
    platform::out_printf("%d行読み込みました。\n"_sj, count);
    readline = static_cast<std::int16_t>(count);
    return;
  }
  platform::out_printf("%d行読み込みました。\n"_sj, static_cast<int>(lmax));
  readline = lmax;
  platform::out_printf("これ以上は読み込めません。処理を続けますか？[Y/N]"_sj);
  const int answer = platform::getch();
  // The answer ends the question's line, so what follows starts on its own.
  platform::out_printf("\n");
  if (platform::ascii_upper(answer) != 'Y') platform::dos_exit(255);
}

}  // namespace

std::size_t set_load_block(std::size_t bytes) {
  const std::size_t previous = block_size;
  block_size = std::max(bytes, kSmallestBlock);
  return previous;
}

bool is_message_line(const char* piece, int length, std::int16_t* number) {
  // A piece shorter than the field has no fifth byte of its own; the bytes
  // behind it in the buffer belong to an earlier read.
  if (length < kNumberField) return false;
  char tmpline2[kNumberField + 1];
  std::memcpy(tmpline2, piece, kNumberField);
  tmpline2[kNumberField] = '\0';
  auto j = static_cast<std::int16_t>(read_number(tmpline2));
  if (j <= 0 || j >= 10000 || piece[kNumberField - 1] != ' ') return false;
  *number = j;
  return true;
}

void load_file(const char* fn_r) {
  platform::TextReader fp_r;
  if (!fp_r.open(fn_r)) cannot_read(fn_r);
  load_from(fp_r, fn_r, platform::requested_encoding());
}

void load_from(platform::TextReader& fp_r, const char* fn_r, platform::Encoding encoding) {
  using platform::Encoding;
  platform::out_printf("\nファイル %s から読み込みます。\n"_sj, fn_r);
  original_lines.clear();
  Sink sink{linebuf, linenumber};
  std::optional<Cutter<AsRead>> sjis;
  std::unique_ptr<Utf8Reading> utf8;
  if (encoding == Encoding::kUtf8)
    utf8 = std::make_unique<Utf8Reading>(false, true);
  else
    sjis.emplace(AsRead{}, sink);
  platform::Utf8Check check;
  bool checking = encoding == Encoding::kDetect;  // the file may yet be UTF-8
  bool started = false;                           // a line has gone to the readings
  auto wants_lines = [&] { return (sjis && !sink.full()) || (utf8 && !utf8->sink.full()); };
  ByteMarks marks;
  // Feeds block[at .. at + n) to the readings; `weighed`: the marks' weights
  // hold for those bytes.
  auto feed = [&](char* block, std::size_t at, std::size_t n, bool ends, bool newline,
                  bool weighed) {
    char* const p = block + at;
    started = true;
    if (!utf8) {
      sjis->feed(p, n, ends, newline);
      return;
    }
    // Most lines hold no message line: no number at their start, and no
    // room for a second piece of five bytes (a Shift-JIS reading has no more
    // bytes than the line). Told here once for both readings.
    constexpr std::size_t kTwoPieces = kPiece + kNumberField;
    if (ends && !number_begins(p, n) && (!sjis || sjis->idle()) && utf8->cutter.idle()) {
      if (n < kTwoPieces) return;
      // As read, the second piece is the line's bytes from 80 on.
      if (sjis && (n >= kPiece + kTwoPieces || number_begins(p + kPiece, n - kPiece)))
        sjis->feed(p, n, ends, newline);
      if (n >= kWindow ||
          (weighed ? marks.most(at, at + n) : utf8->cutter.code().most(p, n)) >= kTwoPieces)
        utf8->cutter.feed(p, n, ends, newline);
      return;
    }
    if (sjis) sjis->feed(p, n, ends, newline);
    utf8->cutter.feed(p, n, ends, newline);
  };

  // Not cleared: a small file's block takes the memory of its size alone.
  const std::size_t size = block_size;
  const std::unique_ptr<char[]> storage(new char[size + kMarkPad]);
  char* const block = storage.get();
  std::size_t have = 0;    // bytes in the block; the current line starts at 0
  std::size_t marked = 0;  // bytes of the block marked
  for (bool more = true; more && (checking || wants_lines());) {
    // A whole block, or the rest of the text: a file that fits in one is
    // known to be UTF-8 or not before its first line is judged.
    std::size_t got = 0;
    // Then 64 KB at a time, which the caches hold.
    const std::size_t fill = started ? std::min(size, have + kSteadyBlock) : size;
    while (more && have + got < fill) {
      const std::size_t n = fp_r.read(block + have + got, fill - have - got);
      more = n > 0;
      got += n;
    }
    std::memset(block + have + got, 0, kMarkPad);
    if (checking) {
      // A block is checked before its lines go to the UTF-8 reading.
      check.feed(block + have, got);
      if (!check.valid()) {
        checking = false;
        utf8.reset();
      } else if (!more && !started) {
        checking = false;
        if (check.is_utf8()) {
          sjis.reset();
          utf8 = std::make_unique<Utf8Reading>(true, true);
        }
      } else if (!utf8 && check.multibyte()) {
        utf8 = std::make_unique<Utf8Reading>(sink, *sjis, !started);
      }
    }
    if (!wants_lines()) {
      have = marked = 0;  // only the check still reads
      continue;
    }
    const bool weigh = utf8 && utf8->cutter.code().checked;
    marks.mark(block, marked, have + got, weigh);
    have += got;
    std::size_t pos = 0;
    for (;;) {
      const std::size_t nl = marks.newline_from(pos);
      if (nl == have) break;
      const Text text = drop_cr(block, pos, nl, marks);
      feed(block, pos, text.end - pos, true, true, weigh && text.in_place);
      pos = nl + 1;
    }
    if (!more) {
      // The last line, without a newline (gets() gives none for CR bytes alone).
      const Text text = drop_cr(block, pos, have, marks);
      feed(block, pos, text.end - pos, true, false, weigh && text.in_place);
      break;
    }
    if (have - pos > size / 2) {
      // A line longer than half the block goes to the readings in parts.
      const std::size_t cut = pos + part_end(block + pos, have - pos);
      const Text text = drop_cr(block, pos, cut, marks);
      feed(block, pos, text.end - pos, false, false, false);
      pos = cut;
    }
    if (pos > 0) {
      std::memmove(block, block + pos, have - pos);
      have -= pos;
      marked = 0;
    } else {
      marked = have;
    }
  }
  const bool failed = fp_r.error();
  fp_r.close();
  const bool as_utf8 = encoding == Encoding::kUtf8 || (encoding == Encoding::kDetect && !sjis) ||
                       (encoding == Encoding::kDetect && check.is_utf8());
  if (as_utf8 && !failed) {
    utf8->keep();
    platform::out_printf("UTF-8 のファイルとして読み込みます。\n"_sj);
    finish(utf8->sink.count, false, fn_r);
    return;
  }
  finish(sink.count, failed, fn_r);
}

void load_from_pieces(platform::TextReader& fp_r, const char* fn_r) {
  platform::out_printf("\nファイル %s から読み込みます。\n"_sj, fn_r);
  char tmpline1[256];
  int i = 0;
  while (i <= lmax) {
    int n = fp_r.gets(tmpline1, kInputPiece);
    if (n == 0) break;
    std::int16_t j;
    if (!is_message_line(tmpline1, n, &j)) continue;
    hstrcpy(linebuf[i], tmpline1);
    linenumber[i] = j;
    ++i;
  }
  const bool failed = fp_r.error();
  fp_r.close();
  finish(i, failed, fn_r);
}

void normalise_wrap() {
  for (int i = 1; i < readline; ++i) {
    int jump = linenumber[i] - linenumber[i - 1];
    if (jump > 5000) {
      for (int k = 0; k < i; ++k) linenumber[k] = static_cast<std::int16_t>(linenumber[k] + 10000);
      return;
    }
    if (jump < -5000) {
      for (int k = i; k < readline; ++k)
        linenumber[k] = static_cast<std::int16_t>(linenumber[k] + 10000);
      return;
    }
  }
}

void cut_newlines() {
  for (int i = 0; i < readline; ++i) {
    int j = hstrlen(linebuf[i]);
    if (j > 0 && linebuf[i][j - 1] == '\n') linebuf[i][j - 1] = '\0';
  }
}

void edge_guard(std::int16_t win_width) {
  if (win_width < 2 || win_width > kSlotSize - 1) return;
  const int last = win_width - 2;  // the last byte a row shows
  for (int i = 0; i < readline; ++i) {
    char* line = linebuf[i];
    // Walk by characters: the byte there may be the second of one that fits.
    int k = 0;
    while (k < last && line[k] != '\0')
      k += platform::iskanji(static_cast<unsigned char>(line[k])) ? 2 : 1;
    if (k != last || !platform::iskanji(static_cast<unsigned char>(line[k]))) continue;
    line[k] = ' ';
    line[k + 1] = ' ';
    if (!original_lines.empty()) blank_original(slot_number(line), k);
  }
}

}  // namespace selkora
