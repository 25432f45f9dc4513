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
#include <string_view>

// The program's texts as Shift-JIS literals ("..."_sj).
#include "platform/ascii.hpp"
#include "platform/capture.hpp"
#include "platform/dos.hpp"
// Keys, mouse events and the PC-98 scan codes by name.
#include "platform/events.hpp"
#include "platform/exit.hpp"
#include "platform/scan_codes.hpp"
#include "platform/sjis.hpp"
#include "platform/sjis_literal.hpp"
#include "platform/types.hpp"

namespace platform {

// ---- console -------------------------------------------------------------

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
// getch, pc98key and cgets see keys alone: a mouse event or a resize that
// comes while they wait is passed over.

// ---- events --------------------------------------------------------------

// The list screen's wait: the next key (as pc98key gives it), mouse event
// (its cell screen-absolute) or change of the terminal's height. At a
// kResize the model has taken the new height already, with the whole
// screen as its window and the cursor at (1, 1); what it held stays where
// it still fits, and the caller draws the screen again. Never a kReply.
Event next_event();

// ---- Shift-JIS -----------------------------------------------------------

// Non-zero for a Shift-JIS lead byte (0x81-0x9F, 0xE0-0xFC). Inline: the
// edge guard and the search ask it of every byte they walk.
inline int iskanji(int c) { return sjis::is_lead(static_cast<unsigned char>(c & 0xFF)) ? 1 : 0; }
// First occurrence of t in s at a character boundary, or nullptr. An empty
// t matches at s. Starts advance by whole characters; bytes compare exactly.
const char* jstrstr(const char* s, const char* t);

// ---- DOS -----------------------------------------------------------------

// Runs the interactive shell named by SHELL (or /bin/sh) on the terminal's
// normal screen when cmd is empty, else cmd through /bin/sh -c. SIGINT and
// SIGQUIT are ignored while it runs. Returns its status, -1 when it could
// not be started.
int system(const char* cmd);
// ---- standard output -----------------------------------------------------
// Shift-JIS bytes go out unchanged to a file or a pipe, or as UTF-8 after
// out_encoding(kUtf8); to a terminal they are converted to the locale's
// encoding and control bytes other than newline and tab show as
// placeholders. If the list screen is up it is left first. Standard output
// is buffered: written at a key read, when the list screen is entered, when
// the shell runs, before standard error and at the end.

// Writes s and a newline, like puts.
void out_puts(const char* s);
// printf with %s, %d and %%: the format is Shift-JIS text, the %s arguments
// (file names, words from the command line) are inserted as given, but for
// a terminal every byte of theirs that is no printable character of the
// terminal's codeset shows as a placeholder.
void out_printf(const char* format, ...);
// A message that ends the run (an ERROR line, the forced end): written as
// out_printf writes it, and, when standard output is not a terminal and
// standard error goes elsewhere, also to standard error (its leading
// newlines dropped, converted as for a terminal when standard error is
// one), so that the person at the terminal sees why the run ends, once.
// The caller then ends the program.
void out_error(const char* format, ...);
// After out_error: "selkora: NAME: " and the system's text for error (an
// errno value, or kNotRegularFile) as one line on standard error; nothing
// when error is 0.
void out_reason(const char* name, int error);
// After out_error: one line of advice on standard error (ASCII text).
void out_advice(const char* line);
// The capture's encoding, once it is known: a standard output that is not a
// terminal carries the program's texts in it from now on (Shift-JIS as
// they stand, or converted to UTF-8; the words from outside as given).
// What was printed before is held until this call, or until the run ends
// (then Shift-JIS).
void out_encoding(Encoding capture);
// From now on standard output is written as a terminal of the locale shows
// it, whatever it is (--help and --version: no Shift-JIS contract).
void out_in_locale();
// Flushes standard output.
void out_flush();

// ---- captures in UTF-8 ---------------------------------------------------
// (platform/capture.hpp: which encoding, the check and the conversion)

// Writes UTF-8 text and a newline to standard output: unchanged to a file
// or a pipe; to a terminal converted to its encoding, with placeholders for
// control bytes other than tab, for what is not UTF-8 and for what the
// terminal cannot show, one for each column the character takes in the
// list. If the list screen is up it is left first.
void out_puts_utf8(std::string_view utf8);

// ---- ending --------------------------------------------------------------

// Runs body(argc, argv) with the locale set and the signal handlers in place,
// then gives the terminal back, flushes standard output and returns the
// status: body's result or that of a ProgramExit. When standard output could
// not be written, one line goes to standard error and the status is 255.
int run_program(int (*body)(int, char**), int argc, char** argv);

}  // namespace platform
