// printf for selkora's formats, writing each piece to a sink so the caller
// can tell the program's own text from the words inserted into it.
//
// Conversions: %d %i %u %x %X %s %c %% with the flags "-" and "0", a width
// and a precision (numbers or "*"), and the size prefixes F and N (far and
// near pointers, ignored) and h, l, ll. Anything else is written as it
// stands. Nothing is ever cut short, and no buffer grows with the width.
#pragma once

#include <cstdarg>
#include <string_view>

namespace platform {

// Where the bytes of a formatted piece came from.
enum class Piece {
  kFormat,    // the format text itself, blanks of a padding included
  kArgument,  // bytes of a %s or %c argument, placed as they stand
  kNumber,    // a converted number
};

class FormatSink {
 public:
  virtual ~FormatSink() = default;
  virtual void put(std::string_view bytes, Piece piece) = 0;
};

// Formats `format` with the arguments in ap, piece by piece, into sink.
void format(const char* format, std::va_list ap, FormatSink& sink);

}  // namespace platform
