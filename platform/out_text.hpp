// Standard output's messages: the program's Shift-JIS text and the words
// from outside inserted into it, rendered for a terminal (converted, with
// placeholders for what could act on it), or for a file or a pipe in the
// core's OutForm, and held while that form is not yet known.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console_core.hpp"
#include "platform/format.hpp"

namespace platform {

// A word from outside (a file name, a configuration word) bound for a
// terminal of this codeset: as given, but every byte that is not part of a
// printable character of the codeset shows as a placeholder, so that a name
// can neither clear the screen nor set the title.
std::string word_for_terminal(std::string_view bytes, const sjis::Codeset& codeset);

// One message for standard output, collected by format() or piece by piece.
class StdoutText final : public FormatSink {
 public:
  explicit StdoutText(ConsoleCore& core) : core_(core) {}
  void put(std::string_view bytes, Piece piece) override;
  // Adds a word from outside, never converted.
  void put_word(std::string_view bytes);
  // Writes the message to standard output: converted for a terminal; else
  // in the core's form, or held while that is kHeld. Remembers its
  // unfinished last line as the question of a key read.
  void send();
  // A message that ends the run: send(), and standard error gets it too
  // (its leading newlines dropped) when standard output is not a terminal
  // and standard error does not go where standard output goes, so that a
  // person sees it once. A form still held becomes Shift-JIS first.
  void send_error();

 private:
  ConsoleCore& core_;
  std::vector<OutPiece> pieces_;
};

// Sets the form of a standard output that is not a terminal; what was held
// goes out in it.
void set_out_form(ConsoleCore& core, OutForm form);
// While the form is kHeld: Shift-JIS from now on, and what was held goes
// out so (the run ends before the capture's encoding is known).
void release_held(ConsoleCore& core);
// The bytes held, as they would go out in Shift-JIS.
std::string held_bytes(const ConsoleCore& core);
// "selkora: NAME: the system's text for error" (an errno value, or
// kNotRegularFile), a newline, on standard error (NAME with placeholders
// when standard error is a terminal); nothing when error is 0.
void send_reason(ConsoleCore& core, std::string_view name, int error);

}  // namespace platform
