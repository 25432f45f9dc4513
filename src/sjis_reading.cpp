// The Shift-JIS reading: pieces of 80 bytes of each line.
#include "src/sjis_reading.hpp"

#include <algorithm>
#include <cstring>

namespace selkora {

void ShiftJisReading::cut(const LinePart& part) {
  const char* p = part.text;
  std::size_t n = part.size;
  if (sink_.full()) return;
  if (under_way_ > 0) {
    // First the piece the last part began.
    const std::size_t k = std::min(n, kPiece - under_way_);
    std::memcpy(piece_ + under_way_, p, k);
    under_way_ += k;
    touched_ += k;
    p += k;
    n -= k;
    if (under_way_ < kPiece && !part.ends) return;
    judge(piece_, under_way_, part.newline);
    under_way_ = 0;
  }
  while (n > 0 && !sink_.full()) {
    if (n < kPiece && !part.ends) {
      // The piece goes on in the next part.
      std::memcpy(piece_, p, n);
      under_way_ = n;
      touched_ += n;
      return;
    }
    const std::size_t length = std::min(n, kPiece);
    judge(p, length, part.newline);
    p += length;
    n -= length;
  }
}

// A piece shorter than 80 bytes ends its line and holds its newline.
void ShiftJisReading::judge(const char* piece, std::size_t length, bool newline) {
  touched_ += kNumberField;
  std::int16_t number;
  if (length < kNumberField || piece[kNumberField - 1] != ' ' ||
      !is_message_line(piece, static_cast<int>(length), &number))
    return;
  sink_.store(piece, length, length < kPiece && newline, number);
  touched_ += length;
}

}  // namespace selkora
