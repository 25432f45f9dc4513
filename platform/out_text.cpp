// Rendering and holding the messages of standard output.
#include "platform/out_text.hpp"

#include <cstring>

#include "platform/dos.hpp"

namespace platform {

namespace {

constexpr char kPlaceholder = '?';
// The unfinished stdout line is only ever a question; a longer one keeps
// its end.
constexpr std::size_t kPendingLimit = 4096;

// Remembers the unfinished last line, the question of a key read.
void note_output(ConsoleCore& core, std::string_view sjis) {
  std::string& p = core.pending;
  const std::size_t nl = sjis.rfind('\n');
  if (nl != std::string_view::npos) {
    p.assign(sjis.substr(nl + 1));
  } else {
    p.append(sjis);
  }
  if (p.size() > kPendingLimit) p.erase(0, p.size() - kPendingLimit);
}

const sjis::Codeset& utf8_codeset(ConsoleCore& core) {
  if (core.codeset().kind() == sjis::CodesetKind::kUtf8) return core.codeset();
  if (!core.utf8) core.utf8 = std::make_unique<sjis::Codeset>("UTF-8");
  return *core.utf8;
}

// The pieces as a terminal of the locale shows them.
std::string for_terminal(const ConsoleCore& core, const std::vector<OutPiece>& pieces) {
  const sjis::Codeset& codeset = core.codeset();
  std::string out;
  for (const OutPiece& p : pieces)
    out += p.word ? word_for_terminal(p.bytes, codeset) : codeset.to_terminal(p.bytes);
  return out;
}

// The pieces for a file or a pipe in `form` (not kHeld).
std::string in_form(ConsoleCore& core, const std::vector<OutPiece>& pieces, OutForm form) {
  std::string out;
  switch (form) {
    case OutForm::kHeld:
    case OutForm::kShiftJis:
      for (const OutPiece& p : pieces) out += p.bytes;
      return out;
    case OutForm::kUtf8: {
      // The program's texts hold no control bytes but the newline, which
      // passes: the conversion is that of code page 932.
      const sjis::Codeset& utf8 = utf8_codeset(core);
      for (const OutPiece& p : pieces) out += p.word ? p.bytes : utf8.to_terminal(p.bytes);
      return out;
    }
    case OutForm::kLocale:
      break;
  }
  return for_terminal(core, pieces);
}

}  // namespace

std::string word_for_terminal(std::string_view bytes, const sjis::Codeset& codeset) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = codeset.printable_length(bytes.substr(i));
    if (n == 0) {
      out += kPlaceholder;
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

void StdoutText::put(std::string_view bytes, Piece piece) {
  const bool word = piece == Piece::kArgument;
  if (!pieces_.empty() && pieces_.back().word == word)
    pieces_.back().bytes.append(bytes);
  else
    pieces_.push_back({std::string(bytes), word});
}

void StdoutText::put_word(std::string_view bytes) { put(bytes, Piece::kArgument); }

void StdoutText::send() {
  Device& d = core_.device();
  if (d.stdout_is_terminal()) {
    d.write_stdout(for_terminal(core_, pieces_));
  } else if (core_.out_form == OutForm::kHeld) {
    core_.held.insert(core_.held.end(), pieces_.begin(), pieces_.end());
  } else {
    d.write_stdout(in_form(core_, pieces_, core_.out_form));
  }
  std::string sjis;
  for (const OutPiece& p : pieces_) sjis += p.bytes;
  note_output(core_, sjis);
}

// Where a person sees the message, once:
//   standard output a terminal (standard error the same one, another, or a
//     file): there; standard error gets only the reason after it;
//   standard output a file or a pipe, standard error a terminal: repeated
//     on standard error, converted for it;
//   both files or pipes, apart: repeated, in standard output's form;
//   both one file or pipe (2>&1): once, on standard output.
void StdoutText::send_error() {
  release_held(core_);
  send();
  Device& d = core_.device();
  if (d.stdout_is_terminal() || d.stderr_joins_stdout()) return;
  std::string text =
      d.stderr_is_terminal() ? for_terminal(core_, pieces_) : in_form(core_, pieces_, core_.out_form);
  const std::size_t start = text.find_first_not_of('\n');
  text.erase(0, start == std::string::npos ? text.size() : start);
  if (!text.empty() && text.back() != '\n') text += '\n';
  d.write_stderr(text);
}

void set_out_form(ConsoleCore& core, OutForm form) {
  core.out_form = form;
  if (form == OutForm::kHeld) return;
  std::vector<OutPiece> held;
  held.swap(core.held);
  if (!held.empty()) core.device().write_stdout(in_form(core, held, form));
}

void release_held(ConsoleCore& core) {
  if (core.out_form == OutForm::kHeld) set_out_form(core, OutForm::kShiftJis);
}

std::string held_bytes(const ConsoleCore& core) {
  std::string out;
  for (const OutPiece& p : core.held) out += p.bytes;
  return out;
}

void send_reason(ConsoleCore& core, std::string_view name, int error) {
  if (error == 0) return;
  Device& d = core.device();
  const std::string shown =
      d.stderr_is_terminal() ? word_for_terminal(name, core.codeset()) : std::string(name);
  const char* reason = error == kNotRegularFile ? "Not a regular file" : std::strerror(error);
  d.write_stderr("selkora: " + shown + ": " + reason + "\n");
}

}  // namespace platform
