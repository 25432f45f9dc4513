// The message list store: the globals and the one line block.
#include "src/store.hpp"

#include <cstring>

#include "platform/console.hpp"

namespace selkora {

std::int16_t lmax = kMaxLines;
std::int16_t readline = 0;
char* linebuf[kMaxLines + 1];
std::int16_t linenumber[kMaxLines + 1];
// Has no entry for the spare slot, unlike the two arrays above.
std::int16_t linestatus[kMaxLines];
OriginalLines original_lines;

namespace {
// The block of the current allocation. A run allocates once; tests allocate
// again and again, and the previous block is given back then.
void* line_block = nullptr;
}  // namespace

void OriginalLines::clear() {
  bytes_.clear();
  spans_.clear();
}

void OriginalLines::reset(int slots) {
  clear();
  spans_.assign(static_cast<std::size_t>(slots), Span{0, 0});
  // The reserve is only an estimate; the text may outgrow it because spans hold offsets, not
  // pointers.
  bytes_.reserve(static_cast<std::size_t>(slots) * 128);
}

void OriginalLines::set(int slot, std::string_view text) {
  spans_[static_cast<std::size_t>(slot)] = {bytes_.size(), text.size()};
  bytes_ += text;
}

// The view points into the shared text, so it must not be kept across a later set, reset or clear.
std::string_view OriginalLines::line(int slot) const {
  const Span& s = spans_[static_cast<std::size_t>(slot)];
  return std::string_view(bytes_).substr(s.start, s.length);
}

// Closes the gap inside this line only, so the other lines' offsets stay valid. For length 10, at
// 4 and n 3, blanks go to 4 and 5, the three bytes from 7 move to 6, and the length becomes 9.
void OriginalLines::blank(int slot, std::size_t at, std::size_t n) {
  Span& s = spans_[static_cast<std::size_t>(slot)];
  char* line = bytes_.data() + s.start;
  line[at] = ' ';
  line[at + 1] = ' ';
  std::memmove(line + at + 2, line + at + n, s.length - at - n);
  s.length -= n - 2;
}

std::int16_t hstrlen(const char* src) { return static_cast<std::int16_t>(std::strlen(src)); }

char* hstrcpy(char* dest, const char* src) {
  std::memcpy(dest, src, static_cast<std::size_t>(hstrlen(src)) + 1);
  return dest;
}

// Counts from the block's start, so the number stays with the text when linebuf is reordered: byte
// offset 162 is slot 2.
int slot_number(const char* slot) {
  return static_cast<int>((slot - static_cast<const char*>(line_block)) / kSlotSize);
}

void clear_marks() {
  for (auto& mark : linestatus) mark = 0;
}

void allocate_lines(void* (*calloc_fn)(std::size_t, std::size_t)) {
  void* block = calloc_fn(static_cast<std::size_t>(lmax) + 1, kSlotSize);
  if (block == nullptr) {
    platform::out_error("\nERROR: メモリを確保できません。\n"_sj);
    platform::dos_exit(255);
  }
  // The old block goes only after the new one is obtained; on the first call this frees null,
  // which does nothing. The line count, numbers and marks are left as they were.
  std::free(line_block);
  line_block = block;
  original_lines.clear();
  linebuf[0] = static_cast<char*>(block);
  for (int i = 1; i <= lmax; ++i) linebuf[i] = linebuf[i - 1] + kSlotSize;
  for (int i = lmax + 1; i <= kMaxLines; ++i) linebuf[i] = nullptr;
}

}  // namespace selkora
