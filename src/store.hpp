// The message list: every kept line's text, message number and mark, the
// number of lines and the capacity. One zero-filled block holds the texts in
// 81-byte slots; reordering the list moves pointers, never text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace selkora {

inline constexpr int kSlotSize = 81;
inline constexpr std::int16_t kMaxLines = 1500;
inline constexpr std::int16_t kSmallLines = 300;

extern std::int16_t lmax;                       // capacity: 1500, or 300 with /S
extern std::int16_t readline;                   // lines in the list
extern char* linebuf[kMaxLines + 1];            // slot of each line
extern std::int16_t linenumber[kMaxLines + 1];  // message number of each line
extern std::int16_t linestatus[kMaxLines];      // 1 marked, 0 not

// The message lines of a capture read as UTF-8 as the capture holds them,
// for the echo, by slot number; empty for a Shift-JIS capture. A line's
// characters are those whose first Shift-JIS byte is in the slot; no
// newline. (A message line begins with white space, a sign or a digit,
// never inside a character.) The lines share one block of text.
class OriginalLines {
 public:
  bool empty() const { return spans_.empty(); }
  void clear();
  // Makes room for `slots` lines, all empty.
  void reset(int slots);
  // Sets the line of a slot; each slot is set once.
  void set(int slot, std::string_view text);
  std::string_view line(int slot) const;
  // Puts two blanks for the n >= 2 bytes at `at` of a slot's line.
  void blank(int slot, std::size_t at, std::size_t n);

 private:
  struct Span {
    std::size_t start, length;
  };
  std::string bytes_;
  std::vector<Span> spans_;
};
extern OriginalLines original_lines;

// Number of bytes before the first NUL.
std::int16_t hstrlen(const char* src);
// Copies src and its NUL to dest; returns dest. They never overlap.
char* hstrcpy(char* dest, const char* src);

// The number of a slot of the line block, 0 .. lmax.
int slot_number(const char* slot);

// Clears all 1500 marks.
void clear_marks();
// Allocates (lmax + 1) zero-filled slots in one block through calloc_fn and
// points linebuf[0 .. lmax] at them (the entries above lmax are null). On
// failure prints the memory error and ends the program with status 255. An
// earlier block is given back to std::free, so calloc_fn must return memory
// that free() accepts. Empties original_lines.
void allocate_lines(void* (*calloc_fn)(std::size_t, std::size_t) = std::calloc);

}  // namespace selkora
