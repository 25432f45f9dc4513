// Loading the input file into the message list: the message-line rule, the
// over-capacity question, the wrap of the numbering, the newlines and the
// double-byte edge guard of the list rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/console.hpp"

namespace selkora {

// fgets size of an input read: pieces of at most 80 bytes.
inline constexpr int kInputPiece = 81;

// The message-line rule on a piece of `length` bytes as read: at least five
// bytes, the fifth a blank, the first five read as atol does (kept in 16
// bits) giving 1 to 9999. Sets *number then; false for any other piece.
bool is_message_line(const char* piece, int length, std::int16_t* number);
// Opens fn_r and loads it (load_from) in the encoding SELKORA_ENCODING asks
// for. Ends the program with the read error (status 255) when it cannot be
// opened.
void load_file(const char* fn_r);
// Prints the reading notice for fn_r, stores the message lines of an open
// input and sets readline. Ends the program (255) on a read error, when no
// line is found, and when the over-capacity question is not answered Y
// (the answer, any key, ends the question's line). Scans the input in
// blocks. A UTF-8 capture (by `encoding`, or detected: valid UTF-8 with a
// byte of 0x80 or above; a byte-order mark is skipped) is stored as the
// Shift-JIS that code page 932 makes of it, with its characters as the file
// holds them in original_lines, and a notice says so.
void load_from(platform::TextReader& fp_r, const char* fn_r,
               platform::Encoding encoding = platform::Encoding::kDetect);
// Sets load_from's block (256 KB: the first read fills it, later reads take
// 64 KB; at least 1 KB; tests make it small to put block edges everywhere)
// and returns the old size.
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
