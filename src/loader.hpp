// Loading the input file into the message list, in stages: the block
// source cuts the text into lines (block_source), the readings cut the
// lines into pieces and store the message lines (sjis_reading,
// utf8_reading), and the decision between them tells which reading's lines
// become the list (reading_choice). Then the over-capacity question, the
// wrap of the numbering, the newlines and the double-byte edge guard of
// the list rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/console.hpp"
#include "src/pieces.hpp"

namespace selkora {

// The bytes each stage of a loading touched: the loading's work, which
// grows with the capture and no faster.
struct LoadWork {
  std::size_t source = 0;     // read, scanned for line ends, moved, freed of CR bytes
  std::size_t check = 0;      // checked for UTF-8
  std::size_t shift_jis = 0;  // judged, held and stored by the Shift-JIS reading
  std::size_t utf8 = 0;       // converted, counted, weighed and stored by the UTF-8 reading
};

// Opens fn_r and loads it (load_from) in the encoding SELKORA_ENCODING asks
// for. Ends the program with the read error (status 255) when it cannot be
// opened.
void load_file(const char* fn_r);
// Prints the reading notice for fn_r, stores the message lines of an open
// input and sets readline. Ends the program (255) on a read error, when no
// line is found, and when the over-capacity question is not answered Y
// (the answer, any key, ends the question's line). A UTF-8 capture (by
// `encoding`, or detected: valid UTF-8 with a byte of 0x80 or above; a
// byte-order mark is skipped) is stored as the Shift-JIS that code page 932
// makes of it, with its characters as the file holds them in
// original_lines, and a notice says so. `work`, when given, receives what
// each stage touched.
void load_from(platform::TextReader& fp_r, const char* fn_r,
               platform::Encoding encoding = platform::Encoding::kDetect, LoadWork* work = nullptr);
// Sets load_from's block (256 KB, each fill reads until it is full; at
// least 1 byte; tests make it small to put block edges everywhere) and
// returns the old size.
std::size_t set_load_block(std::size_t bytes);
// load_from as fgets would read: every piece taken with gets() and judged
// on its own. Slower; the reference the block scan is tested against.
void load_from_pieces(platform::TextReader& fp_r, const char* fn_r);
// Adds 10000 on one side of the first wrap of the numbering (a jump of more
// than 5000 either way).
void normalise_wrap();
// Drops the newline at the end of each stored line.
void cut_newlines();
// Blanks positions win_width - 2 and win_width - 1 of every line in which a
// double-byte character begins at win_width - 2 (walking by characters from
// the line's start), so no row shows half a character; in original_lines
// that character becomes the same two blanks. A width outside 2..80
// changes nothing.
void edge_guard(std::int16_t win_width);

}  // namespace selkora
