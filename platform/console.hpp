// The one door from selkora to the console, the keyboard, DOS and the
// Shift-JIS services. Everything behind it lives in platform/.
//
// Coordinates: window(), text_info and the cells of the screen are
// screen-absolute; gotoxy() and every write are relative to the current
// window. Both count from 1.
//
// Texts are Shift-JIS bytes. The list screen is entered on the first call
// that draws or shows the cursor, and left again when standard output is
// written, when the shell runs and when the program ends.
//
// Failures end the program by throwing ProgramExit; run_program() catches
// it, gives the terminal back and returns the status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The program's texts as Shift-JIS literals ("..."_sj).
#include "platform/sjis_literal.hpp"

namespace platform {

// ---- console -------------------------------------------------------------

struct text_info {
  unsigned char winleft, wintop, winright, winbottom;  // current window
  std::uint16_t attribute, normattr;
  unsigned char currmode, screenheight, screenwidth;
  unsigned char curx, cury;  // cursor, window-relative
};

// Sets the current window (screen coordinates, inclusive) and puts the cursor
// at (1, 1). Ignored unless the rectangle lies inside the screen and is not
// empty.
void window(int left, int top, int right, int bottom);
// Fills *ti with the current window, attributes, screen size and cursor.
void gettextinfo(text_info* ti);
// Moves the cursor to column x, row y of the window; ignored outside it.
void gotoxy(int x, int y);
// Writes s at the cursor in the current attribute. Wraps past the last
// column, scrolls the window past its bottom row; codes 7, 8, 9, 10 and 13
// act as bell, left, tab, line feed and carriage return. Returns 0.
int cputs(const char* s);
// Formats and writes like cputs. Conversions: %d, %s, %c, %% with the flag
// "-", a width and a precision (numbers or "*"); an "F" or "N" size prefix
// is accepted and ignored. Bytes that come from a %s or %c argument are
// placed as they stand: a control byte takes one cell and does not act.
// Returns the number of bytes written.
int cprintf(const char* format, ...);
// Writes one byte as cputs would (putch(7) rings the bell). Returns c.
int putch(int c);
// Blank from the cursor to the window's right edge, in the normal attribute.
void clreol();
// Blank the window in the normal attribute; cursor to (1, 1).
void clrscr();
// Insert a blank row at the cursor row; the window's bottom row is lost.
void insline();
// Delete the cursor row; a blank row enters at the window's bottom.
void delline();
// Sets the attribute for writes: colour in bits 0-3, flags in bits 8-12
// (0x100 blink, 0x200 reverse, 0x400 underline, 0x800 vertical line).
void textattr(int attribute);
// Back to the normal attribute, 0x0F.
void normvideo();
// 0 hides the text cursor, 1 shows it as a block.
void _setcursortype(int type);
// Line input: buf[0] = m; stores at most m - 1 bytes from buf[2] on, echoing
// each character; a double-byte character that does not fit whole is
// dropped; BACKSPACE removes the last character; RETURN ends. Sets buf[1]
// to the count and a NUL after the text; returns buf + 2.
char* cgets(char* buf);
// Waits for a key and returns its character code (0 for keys without one).
// A Shift-JIS character comes as its lead byte, then its trail byte.
int getch();
// Waits for a key: PC-98 scan code in the high byte, character code in the
// low byte. Only function 0 exists.
unsigned pc98key(int function);

// ---- Shift-JIS -----------------------------------------------------------

// Non-zero for a Shift-JIS lead byte (0x81-0x9F, 0xE0-0xFC).
int iskanji(int c);
// First occurrence of t in s at a character boundary, or nullptr. An empty
// t matches at s. Starts advance by whole characters; bytes compare exactly.
const char* jstrstr(const char* s, const char* t);

// ---- DOS -----------------------------------------------------------------

// Runs the interactive shell named by SHELL (or /bin/sh) on the terminal's
// normal screen when cmd is empty, else cmd through /bin/sh -c. SIGINT and
// SIGQUIT are ignored while it runs. Returns its status, -1 when it could
// not be started.
int system(const char* cmd);
// 0 when a file of that name exists, -1 otherwise.
int findfirst(const char* path);
// The path of the running executable, or "" when it cannot be known.
std::string program_path();

// A file read in DOS text mode: CR bytes are dropped and a byte 0x1A ends
// the file. gets() reads through a large buffer; read() hands out the text
// in blocks for a caller that scans them itself.
class TextReader {
 public:
  TextReader();
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  // Opens a file for reading; false when it cannot be opened.
  bool open(const char* path);
  // Reads from memory instead of a file (fuzzing, tests). A max_read other
  // than 0 limits what one read() hands out, as a pipe does.
  void open_memory(std::string_view bytes, std::size_t max_read = 0);
  // Reads like fgets(buf, size): at most size - 1 bytes, through the first
  // newline, then a NUL. NUL bytes in the file are stored like any other.
  // Returns the number of bytes stored; 0 at the end of the file or after a
  // read error (error() tells which).
  int gets(char* buf, int size);
  // Reads the next block of the text as it stands in the file, CR bytes
  // included, into buf: at most size bytes, fewer when the file gives fewer
  // at once, never the 0x1A that ends the text or anything after it.
  // Returns the number of bytes; 0 at the end of the text or after a read
  // error (error() tells which).
  std::size_t read(char* buf, std::size_t size);
  // True once a read has failed (an I/O error, a directory).
  bool error() const;
  // Closes the file; safe to call twice.
  void close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A file written in DOS text mode: every newline becomes CR LF, nothing is
// added at the end, an existing file is emptied when it is opened.
class TextWriter {
 public:
  TextWriter();
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  // Creates or empties the file; false when it cannot be opened.
  bool open(const char* path);
  bool is_open() const;
  // Writes s with newlines translated; false once any write has failed.
  bool write(std::string_view s);
  // Flushes and closes; false when a write or the close failed.
  bool close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// ---- standard output -----------------------------------------------------
// Shift-JIS bytes go out unchanged to a file or a pipe; to a terminal they
// are converted to the locale's encoding and control bytes other than
// newline and tab show as placeholders. If the list screen is up it is left
// first.

// Writes s and a newline, like puts.
void out_puts(const char* s);
// printf with %s, %d and %%: the format is Shift-JIS text, the %s arguments
// (file names, words from the command line) are inserted as given.
void out_printf(const char* format, ...);
// Flushes standard output.
void out_flush();

// ---- captures in UTF-8 ---------------------------------------------------
// A capture may be UTF-8 rather than Shift-JIS. Read as UTF-8 it is
// converted as iconv -f UTF-8 -t CP932 converts it, character by character;
// a character code page 932 lacks, and a byte sequence that is not UTF-8,
// becomes 〓 (0x81 0xAC).

enum class Encoding { kDetect, kShiftJis, kUtf8 };

// The encoding SELKORA_ENCODING asks for, in any letter case: "sjis",
// "shift_jis" or "cp932" Shift-JIS, "utf-8" or "utf8" UTF-8; unset, empty
// or anything else kDetect.
Encoding requested_encoding();

// Tells, from the blocks of a text fed in order, whether the text is UTF-8:
// valid throughout and holding at least one byte of 0x80 or above.
class Utf8Check {
 public:
  // Feeds the next bytes of the text.
  void feed(const char* p, std::size_t n);
  // False once a sequence that is not UTF-8 has been fed; one left
  // unfinished at the end of what was fed does not count yet.
  bool valid() const { return valid_; }
  // True once a byte of 0x80 or above has been fed.
  bool multibyte() const { return multibyte_; }
  // At the end of the text: valid, nothing unfinished, and multibyte.
  bool is_utf8() const { return valid_ && held_ == 0 && multibyte_; }

 private:
  bool valid_ = true;
  bool multibyte_ = false;
  int held_ = 0;  // bytes of an unfinished sequence at the end of the last feed
  unsigned char unfinished_[4] = {};
};

// UTF-8 to Shift-JIS, whole characters at a time. Looks characters up in
// code page 932 as they are first met and keeps the answers.
class Utf8ToShiftJis {
 public:
  Utf8ToShiftJis();
  ~Utf8ToShiftJis();
  Utf8ToShiftJis(const Utf8ToShiftJis&) = delete;
  Utf8ToShiftJis& operator=(const Utf8ToShiftJis&) = delete;

  struct Step {
    std::size_t consumed;  // UTF-8 bytes taken: whole characters
    int produced;          // Shift-JIS bytes made
    int cut;               // the second byte of a last character that did not fit, or -1
  };
  // Converts characters from in[0 .. n) until `room` Shift-JIS bytes are
  // made or the input ends. A double-byte character of which only its first
  // byte fits is taken with that byte; cut holds its second. out may be null
  // when only the counts matter. An unfinished sequence at the end counts as
  // not UTF-8.
  Step take(const char* in, std::size_t n, char* out, int room);
  // At least as many Shift-JIS bytes as valid UTF-8 in[0 .. n) makes.
  static std::size_t most(const char* in, std::size_t n);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes UTF-8 text and a newline to standard output: unchanged to a file
// or a pipe; to a terminal converted to its encoding, with placeholders for
// control bytes other than tab, for what is not UTF-8 and for what the
// terminal cannot show, one for each column the character takes in the
// list. If the list screen is up it is left first.
void out_puts_utf8(std::string_view utf8);

// ---- ending --------------------------------------------------------------

struct ProgramExit {
  int status;
};

// Ends the program with a status: throws ProgramExit.
[[noreturn]] void dos_exit(int status);

// Runs body(argc, argv) with the locale set and the signal handlers in place,
// then gives the terminal back, flushes standard output and returns the
// status: body's result or that of a ProgramExit. When standard output could
// not be written, one line goes to standard error and the status is 255.
int run_program(int (*body)(int, char**), int argc, char** argv);

}  // namespace platform
