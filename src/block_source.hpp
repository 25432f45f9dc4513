// The first stage of loading: the text of the input a block at a time, cut
// into its lines.
//
// Takes: an open TextReader (DOS text mode: the text ends at a byte 0x1A).
// Gives: every line of the text once, in order, as a LinePart: its CR
//   bytes removed (gets() drops them, so CR bytes alone end no line),
//   without its newline; the last line of the text without a newline, and
//   also when it is empty. A line that fits in half a block comes whole; a
//   longer one in parts, each but the last ending where a UTF-8 character
//   may begin (before the last byte within its last four that is not a
//   continuation byte), so that no reading meets a character in two parts.
//   The bytes each fill brings, as the file has them, CR bytes included,
//   for the check of the whole text.
// Keeps: one block of a fixed size and a little more, whatever the file;
//   a LinePart's text stays valid until the next fill.
//
// Each byte is read once, scanned for newlines and CR bytes 64 at a time
// once (twice when its line is moved to the front for the next fill), and
// moved or freed of CR bytes at most twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/console.hpp"
#include "src/pieces.hpp"

namespace selkora {

class BlockSource {
 public:
  // `block` bytes are read at a time at most (at least 1).
  BlockSource(platform::TextReader& reader, std::size_t block);
  BlockSource(const BlockSource&) = delete;
  BlockSource& operator=(const BlockSource&) = delete;

  // Reads the next bytes of the text after the line under way, until the
  // block is full: so a file that fits in one is seen whole before its
  // first line is handed on, and a larger one comes in few large reads.
  // False once the text has ended and every line has been handed on.
  bool fill();
  // The bytes the last fill brought, as the file has them.
  std::string_view fresh() const { return {block_ + fresh_, have_ - fresh_}; }
  // True once the text has ended: the last fill brought its last bytes.
  bool at_end() const { return !more_; }
  // The next line, or part of one, that the block holds; false when it
  // holds no more until the next fill.
  bool next(LinePart* part);
  // Drops the lines the block holds, for a loading that wants no more
  // lines but must still read the text.
  void skip();
  // The bytes read, scanned, moved and freed of CR bytes so far.
  std::size_t touched() const { return touched_; }

 private:
  void scan_word();
  bool at_block_end(LinePart* part);
  std::size_t drop_cr(std::size_t end);

  platform::TextReader& reader_;
  std::size_t block_size_;
  std::unique_ptr<char[]> storage_;
  char* block_;
  std::size_t have_ = 0;                  // bytes in the block
  std::size_t fresh_ = 0;                 // where the last fill's bytes begin
  std::size_t line_ = 0;                  // where the line under way begins
  std::size_t scanned_ = 0;               // bytes scanned for newlines and CR bytes
  std::size_t word_ = 0;                  // the offset of the word scanned last
  std::size_t first_cr_;                  // the first CR byte of the line under way found so far
  std::uint64_t newlines_ = 0, crs_ = 0;  // those of the word's bits not yet handed on
  bool more_ = true;                      // the reader may give more
  bool last_given_ = false;               // the text's last line has been handed on
  std::size_t touched_ = 0;
};

}  // namespace selkora
