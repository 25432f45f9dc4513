// The UTF-8 reading: each line converted a piece at a time, only as far as
// a message piece may still come.
#include "src/utf8_reading.hpp"

#include <cstring>

namespace selkora {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkSize = 3;
// Every character, and every byte that is none, makes a Shift-JIS byte at
// least: so much text makes a second piece of five bytes whatever it holds.
constexpr std::size_t kLongestCharacter = 4;
constexpr std::size_t kSurelyTwoPieces = kLongestCharacter * kTwoPieces;

// Whether p[0 .. n) is all ASCII.
bool ascii(const char* p, std::size_t n) {
  unsigned char any = 0;
  for (std::size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
  return any < 0x80;
}

}  // namespace

platform::Utf8ToShiftJis& shift_jis_converter() {
  static platform::Utf8ToShiftJis converter;
  return converter;
}

Utf8Reading::Utf8Reading(bool checked, bool byte_order_mark)
    : sink_{linebuf, linenumber, &original_lines},
      converter_(&shift_jis_converter()),
      checked_(checked),
      byte_order_mark_(byte_order_mark) {
  original_lines.reset(lmax + 1);
  original_.reserve(4 * kPiece);
}

Utf8Reading::Utf8Reading(const MessageSink& so_far, std::string_view under_way,
                         bool byte_order_mark)
    : block_(new char[(static_cast<std::size_t>(lmax) + 1) * kSlotSize]()),
      slots_(static_cast<std::size_t>(lmax) + 1),
      numbers_(static_cast<std::size_t>(lmax) + 1),
      sink_{slots_.data(), numbers_.data(), &originals_},
      converter_(&shift_jis_converter()),
      checked_(true),
      byte_order_mark_(byte_order_mark) {
  for (std::size_t k = 0; k < slots_.size(); ++k) slots_[k] = block_.get() + k * kSlotSize;
  originals_.reset(lmax + 1);
  for (int k = 0; k < so_far.count; ++k) {
    std::memcpy(sink_.slots[k], so_far.slots[k], kSlotSize);
    sink_.numbers[k] = so_far.numbers[k];
    std::string_view text = so_far.slots[k];
    if (text.ends_with('\n')) text.remove_suffix(1);
    originals_.set(k, text);
  }
  sink_.count = so_far.count;
  original_.reserve(4 * kPiece);
  std::memcpy(piece_, under_way.data(), under_way.size());
  size_ = under_way.size();
  original_.assign(under_way);
}

void Utf8Reading::feed(const LinePart& part) {
  if (sink_.full()) return;
  const char* p = part.text;
  std::size_t n = part.size;
  if (byte_order_mark_) {
    // The file's first line: a byte-order mark is no text.
    byte_order_mark_ = false;
    if (n >= kByteOrderMarkSize && std::memcmp(p, kByteOrderMark, kByteOrderMarkSize) == 0) {
      p += kByteOrderMarkSize;
      n -= kByteOrderMarkSize;
    }
  }
  cut(p, n, part.ends, part.newline);
}

// Converts p[0 .. n) into the pieces of its line: into the piece's bytes
// while it may be a message line, else only counted.
void Utf8Reading::cut(const char* p, std::size_t n, bool ends, bool newline) {
  std::size_t i = 0;
  for (;;) {
    if (sink_.full()) return;
    if (size_ == 0 && !begin_piece(p + i, n - i, ends)) return;
    const bool keeping = verdict_ != Verdict::kNo;
    const platform::Utf8ToShiftJis::Step step = converter_->take(
        p + i, n - i, keeping ? piece_ + size_ : nullptr, static_cast<int>(kPiece - size_));
    if (keeping) original_.append(p + i, step.consumed);
    touched_ += step.consumed;
    i += step.consumed;
    size_ += static_cast<std::size_t>(step.produced);
    if (size_ < kPiece) {
      // The text ran out before the piece was full.
      if (!ends) return;  // the line goes on in the next part
      if (size_ > 0) end_piece(newline);
      return;
    }
    end_piece(false);
    carry_ = step.cut;
  }
}

// Begins a piece at q, `left` bytes of the part there: tells whether it may
// be a message line. False when the line holds no message piece from here.
bool Utf8Reading::begin_piece(const char* q, std::size_t left, bool ends) {
  std::size_t lead_in = 0;
  touched_ += kNumberField;
  if (carry_ >= 0) {
    // The second byte of a character the last piece cut: no number begins so.
    piece_[0] = static_cast<char>(carry_);
    carry_ = -1;
    size_ = lead_in = 1;
    verdict_ = Verdict::kNo;
  } else if (left >= kNumberField && ascii(q, kNumberField)) {
    // An ASCII number field is the piece's own first five bytes.
    const bool message =
        q[kNumberField - 1] == ' ' && is_message_line(q, static_cast<int>(kNumberField), &number_);
    verdict_ = message ? Verdict::kYes : Verdict::kNo;
  } else if ((ends || left >= kNumberField - 1) && !number_begins(q, left)) {
    verdict_ = Verdict::kNo;
  } else {
    verdict_ = Verdict::kUnknown;  // judged once the piece is made
  }
  // Without a piece of five bytes or more after this one, the line is done.
  // (Weighed only near the line's end, so a long line is weighed once.)
  if (verdict_ == Verdict::kNo && ends && left < kSurelyTwoPieces &&
      lead_in + most(q, left) < kTwoPieces) {
    size_ = 0;
    return false;
  }
  return true;
}

// The piece under way is made: stored when it is a message line.
void Utf8Reading::end_piece(bool newline) {
  if (verdict_ == Verdict::kYes || (verdict_ == Verdict::kUnknown &&
                                    is_message_line(piece_, static_cast<int>(size_), &number_))) {
    sink_.store(piece_, size_, size_ < kPiece && newline, number_, original_);
    touched_ += size_;
  }
  size_ = 0;
  original_.clear();
}

// At least as many Shift-JIS bytes as q[0 .. left) makes.
std::size_t Utf8Reading::most(const char* q, std::size_t left) {
  // Checked UTF-8 makes no more bytes than it has; a sequence that is not
  // UTF-8 makes 〓 of as little as one byte.
  if (!checked_) return 2 * left;
  if (left < kPiece) return left;
  touched_ += left;
  return platform::Utf8ToShiftJis::most(q, left);
}

void Utf8Reading::keep() {
  if (!block_) return;
  for (int k = 0; k <= lmax; ++k) {
    std::memcpy(linebuf[k], sink_.slots[k], kSlotSize);
    linenumber[k] = sink_.numbers[k];
  }
  original_lines = std::move(originals_);
}

}  // namespace selkora
