// The decision between the readings, made from the UTF-8 check of each
// block before its lines are read.
#include "src/reading_choice.hpp"

namespace selkora {

using platform::Encoding;

ReadingChoice::ReadingChoice(Encoding encoding)
    : encoding_(encoding), checking_(encoding == Encoding::kDetect) {
  if (encoding == Encoding::kUtf8)
    utf8_ = std::make_unique<Utf8Reading>(false, true);
  else
    sjis_.emplace(MessageSink{linebuf, linenumber});
}

void ReadingChoice::see(std::string_view fresh, bool at_end) {
  // Once the encoding is settled, later blocks are neither checked nor counted in checked_.
  if (!checking_) return;
  check_.feed(fresh.data(), fresh.size());
  checked_ += fresh.size();
  if (!check_.valid()) {
    checking_ = false;
    drop_utf8();
  } else if (at_end && !started_) {
    // The whole text is known before its first line: one reading only.
    checking_ = false;
    // A whole text of plain ASCII fails this test and stays with the Shift-JIS reading.
    if (check_.is_utf8()) {
      // The count is taken before the reset, which destroys the reading that holds it.
      dropped_sjis_ += sjis_->touched();
      sjis_.reset();
      drop_utf8();
      utf8_ = std::make_unique<Utf8Reading>(true, true);
    }
  } else if (!utf8_ && check_.multibyte()) {
    // sjis_ is set here, since it is dropped only once checking_ is false. It has not been fed the
    // fresh bytes yet, so the new reading starts level with it.
    utf8_ = std::make_unique<Utf8Reading>(sjis_->sink(), sjis_->under_way(), !started_);
  }
}

bool ReadingChoice::wants_lines() const {
  return (sjis_ && !sjis_->sink().full()) || (utf8_ && !utf8_->sink().full());
}

ReadingChoice::Kept ReadingChoice::keep() {
  // A text cut inside a character is still valid() but not is_utf8(), so its Shift-JIS lines are
  // kept.
  const bool utf8 =
      encoding_ == Encoding::kUtf8 || (encoding_ == Encoding::kDetect && check_.is_utf8());
  if (utf8 && utf8_) {
    utf8_->keep();
    return {utf8_->sink().count, true};
  }
  return {sjis_ ? sjis_->sink().count : 0, false};
}

std::size_t ReadingChoice::shift_jis_touched() const {
  return dropped_sjis_ + (sjis_ ? sjis_->touched() : 0);
}

std::size_t ReadingChoice::utf8_touched() const {
  return dropped_utf8_ + (utf8_ ? utf8_->touched() : 0);
}

void ReadingChoice::drop_utf8() {
  if (!utf8_) return;
  dropped_utf8_ += utf8_->touched();
  utf8_.reset();
}

}  // namespace selkora
