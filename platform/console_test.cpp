// The console core over the headless console: entering and leaving the
// screen, cprintf, cgets, key reads, standard output and run_program.
// Positions are window-relative where they go to the console, cells read
// back screen-absolute.
#include "platform/console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "platform/sjis_literal.hpp"

namespace platform {
namespace {

// Entering the screen is lazy. textattr() and normvideo() before the model exists only record an
// attribute in the core, while any call that needs the model makes it and puts the screen up,
// once.
TEST(Console, DrawingEntersTheScreenAttributesDoNot) {
  {
    HeadlessConsole con;
    textattr(0x20F);
    normvideo();
    // Three settings in a row, so that the check on the model below tells the last one (0x202)
    // from the earlier ones. None may create the model.
    textattr(0x202);
    EXPECT_FALSE(con.model_made());
    EXPECT_EQ(con.enters(), 0);
    gotoxy(1, 1);
    EXPECT_TRUE(con.screen_up());
    EXPECT_EQ(con.enters(), 1);
    EXPECT_EQ(con.model().attribute(), 0x202) << "the attribute set before is applied";
    // From 0x202 the result is exactly 0x0F: normvideo() replaces the whole attribute, the 0x200
    // bit included.
    normvideo();
    EXPECT_EQ(con.model().attribute(), 0x0F);
  }
  // The calls that must put the screen up by themselves, each as the first call on its console.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"window", [] { window(1, 1, 80, 25); }},
      {"gettextinfo",
       [] {
         text_info ti;
         gettextinfo(&ti);
       }},
      {"gotoxy", [] { gotoxy(2, 2); }},
      {"cputs", [] { cputs("a"); }},
      {"cprintf", [] { cprintf("%d", 1); }},
      {"putch", [] { putch('a'); }},
      {"clreol", [] { clreol(); }},
      {"clrscr", [] { clrscr(); }},
      {"insline", [] { insline(); }},
      {"delline", [] { delline(); }},
      {"_setcursortype", [] { _setcursortype(0); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    // A new console for each call: on a shared one the first call would enter the screen and the
    // later ones would pass without doing so.
    HeadlessConsole con;
    call();
    EXPECT_TRUE(con.screen_up());
    EXPECT_EQ(con.enters(), 1);
    EXPECT_EQ(con.model().rows(), 25);
  }
}

// Each case prints from the top left corner of a fresh screen, then checks both the cells and the
// returned byte count.
TEST(Console, CprintfFormats) {
  struct Case {
    const char* name;
    std::function<int()> call;
    std::string row;  // row 1 from column 1
  };
  // The two numbers of %-*.*Fs are the width and the precision, and both count bytes. A precision
  // of 3 over two double-byte characters keeps the first pair and only the lead byte 0x8E of the
  // second, so with the bar the row is 4 bytes long. The F of %Fs and the N of %Ns change nothing
  // in the output, and a conversion that is not known is printed as it stands.
  const std::vector<Case> cases = {
      // Row text: first n bytes, left-aligned, blank-padded to n.
      {"row text cut", [] { return cprintf("%-*.*Fs|", 5, 5, "abcdefgh"); }, "abcde|"},
      {"row text padded", [] { return cprintf("%-*.*Fs|", 5, 5, "ab"); }, "ab   |"},
      {"row text empty", [] { return cprintf("%-*.*Fs|", 3, 3, ""); }, "   |"},
      {"row text counts bytes", [] { return cprintf("%-*.*Fs|", 3, 3, "漢字"_sj); },
       std::string("漢"_sj) + "\x8E|"},
      {"%4d", [] { return cprintf("%4d", 7); }, "   7"},
      {"%4d too wide", [] { return cprintf("%4d", 12345); }, "12345"},
      {"%-4d", [] { return cprintf("%-4d|", 7); }, "7   |"},
      {"%d negative", [] { return cprintf("%d", -5); }, "-5"},
      {"%*d", [] { return cprintf("%*d", 3, 7); }, "  7"},
      {"%*d negative width", [] { return cprintf("%*d|", -3, 7); }, "7  |"},
      {"%05d", [] { return cprintf("%05d", 42); }, "00042"},
      {"%ld", [] { return cprintf("%ld", 1234567890123L); }, "1234567890123"},
      {"%hd", [] { return cprintf("%hd", 12); }, "12"},
      {"%u", [] { return cprintf("%u", 4000000000u); }, "4000000000"},
      {"%s", [] { return cprintf("<%s>", "ab"); }, "<ab>"},
      {"%5s", [] { return cprintf("%5s", "ab"); }, "   ab"},
      {"%.1s", [] { return cprintf("%.1s", "ab"); }, "a"},
      {"%Ns", [] { return cprintf("%Ns", "ab"); }, "ab"},
      {"%c", [] { return cprintf("%c%c", 'x', 'y'); }, "xy"},
      {"%%", [] { return cprintf("100%%"); }, "100%"},
      {"unknown conversion", [] { return cprintf("%q"); }, "%q"},
      {"lone percent at the end", [] { return cprintf("a%"); }, "a%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole con;
    const int written = c.call();
    // Reads one column more than expected: the blank after the text shows that nothing further was
    // written. For "abcde|" that is 7 columns.
    EXPECT_EQ(con.model().row_text(1).substr(0, c.row.size() + 1), c.row + " ");
    EXPECT_EQ(written, static_cast<int>(c.row.size()));
  }
}

// Bytes of an argument fill cells; bytes of the format act as codes.
TEST(Console, CprintfArgumentsArePlacedLiterally) {
  HeadlessConsole con;
  gotoxy(1, 2);
  // The argument has 9 bytes, among them ESC, CR, LF and BEL. Each takes one cell, so the cursor
  // goes from column 1 to column 10 and stays on row 2.
  cprintf("%s", "a\x1b[2J\r\nb\a");
  EXPECT_EQ(con.model().row_text(2).substr(0, 10), "a\x1b[2J\r\nb\a ");
  EXPECT_EQ(con.model().wherex(), 10);
  EXPECT_EQ(con.model().wherey(), 2);
  // Here CR and LF stand in the format and act: CR goes back to column 1, x and the tab argument
  // fill columns 1 and 2, and LF moves down one row without changing the column. The cursor ends
  // at column 3 of row 3, and the old "[" in column 3 of row 2 is left.
  cprintf("\rx%c\n", '\t');
  EXPECT_EQ(con.model().row_text(2).substr(0, 3), "x\t[");
  EXPECT_EQ(con.model().wherex(), 3);
  EXPECT_EQ(con.model().wherey(), 3);
  cputs("\a");
  putch(7);
  EXPECT_EQ(con.model().row_text(3), std::string(80, ' ')) << "a bell places nothing";
  // The key must be scripted before getch(), which throws when the script has run out. The two
  // bells are those of cputs() and putch(); the BEL inside the argument above was a cell and rings
  // nothing.
  con.type("k");
  getch();
  EXPECT_EQ(con.bells(), 2) << "the painter rings the bells before the key read";
}

TEST(Console, CgetsTakesTypedText) {
  struct Case {
    const char* name;
    // Goes into the first byte of the buffer. It counts the terminating zero, so at most max - 1
    // bytes of text are taken.
    int max;
    std::function<void(HeadlessConsole&)> keys;
    std::string text;
  };
  // One byte below the limit of 40: a double-byte character would make 41 and is refused whole,
  // while the single byte z after it still fits. With 38 bytes the pair makes exactly 40, and then
  // z is the one refused.
  const std::string x39(39, 'x');
  const std::vector<Case> cases = {
      {"plain", 41, [](HeadlessConsole& c) { c.type("abc\r"); }, "abc"},
      {"41 takes 40 bytes", 41, [](HeadlessConsole& c) { c.type(std::string(45, 'y') + "\r"); },
       std::string(40, 'y')},
      {"double-byte refused at 39 bytes", 41, [=](HeadlessConsole& c) { c.type(x39 + "漢z\r"); },
       x39 + "z"},
      {"double-byte taken at 38 bytes", 41,
       [=](HeadlessConsole& c) { c.type(x39.substr(1) + "漢z\r"); }, x39.substr(1) + "漢"_sj},
      {"backspace removes both bytes", 41,
       [](HeadlessConsole& c) {
         // The first DEL removes both bytes of the kanji, the second the b. The literal is split
         // because c is a hexadecimal digit and would otherwise become part of the escape \x7f.
         c.type(
             "ab漢\x7f\x7f"
             "c\r");
       },
       "ac"},
      {"backspace as 0x08", 41, [](HeadlessConsole& c) { c.type("ab\bc\r"); }, "ac"},
      {"backspace on an empty field", 41, [](HeadlessConsole& c) { c.type("\x7f\x7fz\r"); }, "z"},
      {"ESC is taken", 41,
       [](HeadlessConsole& c) {
         c.type("\x1b");
         // Lets the wait for the rest of a key run out, so that ESC counts as a key of its own and
         // x as the next one.
         c.pause();
         c.type("x\r");
       },
       "\x1bx"},
      {"keys without a character are not", 41,
       [](HeadlessConsole& c) { c.type("\x1b[A\x1b[6~y\x1bOP\r"); }, "y"},
      {"control characters are taken", 41, [](HeadlessConsole& c) { c.type("\x01\t\r"); },
       "\x01\t"},
      {"only RETURN", 41, [](HeadlessConsole& c) { c.type("\r"); }, ""},
      {"maximum 1 takes nothing", 1, [](HeadlessConsole& c) { c.type("ab\r"); }, ""},
      {"maximum 0 takes nothing", 0, [](HeadlessConsole& c) { c.type("ab\r"); }, ""},
      {"maximum 3 refuses a pair at 1 byte", 3, [](HeadlessConsole& c) { c.type("a漢b\r"); }, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole con;
    c.keys(con);
    char buf[64];
    // Filled with a visible byte, so that the terminating zero found below can only be one that
    // cgets() wrote.
    std::memset(buf, '#', sizeof buf);
    buf[0] = static_cast<char>(c.max);
    gotoxy(5, 3);
    const char* got = cgets(buf);
    // The layout of the buffer: byte 0 the maximum, byte 1 the length taken, the text from byte 2,
    // which is also what is returned.
    EXPECT_EQ(got, buf + 2);
    EXPECT_EQ(std::string(got), c.text);
    EXPECT_EQ(static_cast<unsigned char>(buf[1]), c.text.size());
    EXPECT_EQ(con.unread(), 0u) << "RETURN ended the input";
    // The echo: the text from column 5, one column per control character.
    const std::string row = con.model().row_text(3);
    EXPECT_EQ(row.substr(0, 4), "    ");
    // The blank after the text shows that refused and erased characters are not left on the
    // screen.
    EXPECT_EQ(row.substr(4, c.text.size() + 1), c.text + " ");
  }
}

// From column 12: a goes to 12 and the kanji to 13 and 14; DEL clears both columns, b goes to 13
// and the cursor ends at 14.
TEST(Console, CgetsEchoFollowsTheCursor) {
  HeadlessConsole con;
  con.type(
      "a漢\x7f"
      "b\r");
  // 43 bytes hold the largest answer to a maximum of 41: two leading bytes, 40 of text and the
  // terminating zero.
  char buf[43] = {41};
  gotoxy(12, 11);
  _setcursortype(1);
  cgets(buf);
  EXPECT_EQ(con.model().wherex(), 14);
  EXPECT_EQ(con.model().cell(13, 11).ch, 'b');
  EXPECT_EQ(con.model().cell(14, 11).ch, ' ') << "the removed character left the screen";
  EXPECT_EQ(con.model().cell(15, 11).ch, ' ');
  // The six reads are a, the two bytes of the kanji, DEL, b and RETURN.
  EXPECT_EQ(con.paints(), 6) << "painted before every key read";
}

TEST(Console, KeyReads) {
  struct Case {
    std::string bytes;
    Key key;
  };
  const std::vector<Case> cases = {
      {"a", {scan::kA, 'a'}},         {"\r", {scan::kReturn, 0x0D}},
      {" ", {scan::kSpace, ' '}},     {"\x1b[A", {scan::kUp, 0}},
      {"\x7f", {scan::kBackspace, 0x08}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    HeadlessConsole con;
    // Typed twice, once for each of the two reads below.
    con.type(c.bytes + c.bytes);
    // pc98key() gives the scan code in the high byte and the character in the low one; getch()
    // gives the character alone, which is 0 for a key such as the up arrow.
    EXPECT_EQ(pc98key(0), c.key.scan * 0x100u + c.key.ch);
    EXPECT_EQ(getch(), c.key.ch);
    EXPECT_EQ(con.unread(), 0u);
    EXPECT_FALSE(con.model_made()) << "a key read outside the screen draws nothing";
  }
  HeadlessConsole con;
  // One typed character answers two reads, the Shift-JIS lead byte first. The third read finds the
  // script empty.
  con.type("漢");
  EXPECT_EQ(getch(), 0x8A);
  EXPECT_EQ(getch(), 0xBF);
  EXPECT_THROW(getch(), HeadlessConsole::ScriptExhausted);
}

TEST(Console, KeyReadOutsideTheScreenShowsTheUnfinishedLine) {
  struct Case {
    const char* name;
    std::function<void()> write;
    std::string question;
  };
  const std::vector<Case> cases = {
      {"printf without newline", [] { out_printf("続けますか (Y/N) ? "_sj); },
       "続けますか (Y/N) ? "_sj},
      {"after whole lines",
       [] {
         // out_puts() ends its line, so only what out_printf() writes after it belongs to the
         // question.
         out_puts("Selkora 2.0");
         out_printf("%d 行%s"_sj, 3, "?");
       },
       std::string("3 ") + "行"_sj + "?"},
      {"line finished", [] { out_printf("done\n"); }, ""},
      {"nothing written", [] {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole con;
    c.write();
    con.type("y");
    EXPECT_EQ(pc98key(0) & 0xFF, 'y');
    EXPECT_EQ(con.question(), c.question);
    EXPECT_EQ(con.enters(), 0);
  }
}

// The keys, getch and cgets see keys alone: a mouse report or a resize
// while they wait is passed over, and a reply goes to the device.
TEST(Console, KeyReadsPassOverEverythingElse) {
  HeadlessConsole con;
  // Opens the question that the report 1;22 below answers. Without an open question the same bytes
  // are decoded as a key, as the end of the test shows.
  con.await_cursor_report(1, 21, 23);
  con.type("\x1b[<0;5;3M");
  con.resize(40);
  // The three bytes after ESC [ M belong to the mouse report; if they were not consumed with it,
  // they would turn up in the text of cgets().
  con.type("q\x1b[1;22R\x1b[M `!");
  con.resize(10);
  con.type("ab\x1b[<64;1;1M\r");
  EXPECT_EQ(pc98key(0), (Key{scan::kQ, 'q'}.value()));
  char buf[10] = {8};
  EXPECT_STREQ(cgets(buf), "ab");
  EXPECT_EQ(con.unread(), 0u);
  ASSERT_EQ(con.replies().size(), 1u);
  EXPECT_EQ(con.replies()[0], (Reply{Reply::Kind::kCursorPosition, 1, 22}));
  // The answer comes once: the same bytes again are a key like any other.
  con.type("\x1b[1;22R");
  EXPECT_EQ(pc98key(0), (Key{scan::kNoOp, 0}.value()));
}

// The list's wait: keys, the mouse and a change of height, in their order;
// at the change the model has the new height already.
TEST(Console, NextEventForTheList) {
  HeadlessConsole con;
  con.await_cursor_report(1, 21, 23);
  con.type("x\x1b[1;23R\x1b[<65;7;8M");
  con.resize(30);
  // Must give no event: the one after the resize is already the ESC key.
  con.resize(30);  // the same height again: nothing to follow
  con.type("\x1b\x1b[<0;1;2m");
  con.pause();
  gotoxy(1, 1);
  Event e = next_event();
  EXPECT_EQ(e, Event::of(Key{scan::kX, 'x'}));
  e = next_event();
  EXPECT_EQ(e.kind, Event::Kind::kMouse);
  // Button code 65 is the wheel turned down, at column 7 and row 8. The cursor report typed before
  // it went to the device and made no event of its own.
  EXPECT_EQ(e.mouse, (Mouse{MouseButton::kWheelDown, true, false, false, false, false, 7, 8}));
  // A small window, set just before the resize is read, so that the check for the whole screen
  // below means something.
  window(2, 2, 10, 10);
  e = next_event();
  EXPECT_EQ(e, Event::resize());
  EXPECT_EQ(con.model().rows(), 30);
  text_info ti;
  gettextinfo(&ti);
  EXPECT_EQ(ti.winbottom, 30) << "the whole screen is the window again";
  EXPECT_EQ(ti.winleft, 1);
  // An ESC just before a report is the ESC key.
  e = next_event();
  EXPECT_EQ(e, Event::of(Key{scan::kEsc, 0x1B}));
  e = next_event();
  // The small m that ends the report marks a release, hence the false after the button.
  EXPECT_EQ(e.mouse, (Mouse{MouseButton::kLeft, false, false, false, false, false, 1, 2}));
  EXPECT_EQ(con.replies().size(), 1u);
  EXPECT_THROW(next_event(), HeadlessConsole::ScriptExhausted);
}

// An answer still on its way when the screen is left is waited for, and
// taken; what was typed before it stays for the next read, in its order.
TEST(Console, LeavingTheScreenTakesAnAnswerOnItsWay) {
  HeadlessConsole con;
  cputs("list");
  con.await_cursor_report(1, 21, 23);
  // Leaving has to read past k, the mouse report and l to reach the answer. The keys are kept for
  // getch(), the mouse report is not, and m was not read yet.
  con.type("k\x1b[<0;1;1Ml\x1b[1;22Rm");
  out_puts("leaving");
  EXPECT_FALSE(con.screen_up());
  EXPECT_EQ(con.replies().size(), 1u);
  EXPECT_EQ(getch(), 'k');
  EXPECT_EQ(getch(), 'l');
  EXPECT_EQ(getch(), 'm');
  // Nothing awaited: leaving reads nothing.
  cputs("again");
  con.type("n");
  out_puts("leaving again");
  EXPECT_EQ(con.unread(), 1u);
  EXPECT_EQ(getch(), 'n');
  // An answer that never comes is waited for at the first leave only; it
  // is still taken when it comes later.
  con.await_cursor_report(1, 21, 23);
  cputs("list");
  con.type("o");
  // The silence that ends the wait: o has been read and set aside by then, p has not.
  con.pause();
  con.type("p");
  out_puts("first leave");
  EXPECT_EQ(con.unread(), 1u) << "the wait read o, then timed out";
  cputs("list");
  out_puts("second leave");
  EXPECT_EQ(con.unread(), 1u) << "no second wait";
  // Comes after o and p, yet both are still delivered first. The last getch() takes this report on
  // its way to the end of the script, which makes the second reply.
  con.type("\x1b[1;23R");
  EXPECT_EQ(getch(), 'o');
  EXPECT_EQ(getch(), 'p');
  EXPECT_THROW(getch(), HeadlessConsole::ScriptExhausted);
  EXPECT_EQ(con.replies().size(), 2u);
}

// Setting an attribute and writing to standard output need no terminal, so they run first and must
// succeed; each listed call must then end the program.
TEST(Console, WithoutATerminalKeyReadsAndTheScreenEndTheProgram) {
  HeadlessConsole::Options o;
  o.has_terminal = false;
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"pc98key", [] { pc98key(0); }},
      {"getch", [] { getch(); }},
      {"gotoxy", [] { gotoxy(1, 1); }},
      {"_setcursortype", [] { _setcursortype(0); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    HeadlessConsole con(o);
    // A key is waiting, so the exit comes from the lack of a terminal and not from a lack of
    // input.
    con.type("y");
    textattr(0x0F);
    out_puts("still works");
    try {
      call();
      ADD_FAILURE() << "no exit";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.status, 255);
    }
    EXPECT_EQ(con.out(), "still works\n");
    const std::string err = con.err();
    ASSERT_FALSE(err.empty());
    // The first newline is also the last character, so there is exactly one line and it is ended.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line";
  }
}

// Anything that writes to standard output or runs a shell paints what is pending and leaves the
// screen first. The next drawing call enters it again with the model unchanged.
TEST(Console, OutputLeavesTheScreenAndDrawingComesBack) {
  const std::vector<std::pair<const char*, std::function<void()>>> outputs = {
      {"out_puts", [] { out_puts("x"); }},
      {"out_printf", [] { out_printf("%d", 1); }},
      {"out_flush", [] { out_flush(); }},
      {"system", [] { platform::system(""); }},
  };
  for (const auto& [name, output] : outputs) {
    SCOPED_TRACE(name);
    HeadlessConsole con;
    gotoxy(3, 4);
    cputs("kept");
    output();
    EXPECT_FALSE(con.screen_up());
    EXPECT_EQ(con.leaves(), 1);
    EXPECT_EQ(con.paints(), 1) << "painted before leaving";
    gotoxy(1, 1);
    EXPECT_TRUE(con.screen_up());
    EXPECT_EQ(con.enters(), 2);
    EXPECT_EQ(con.model().row_text(4).substr(2, 4), "kept") << "the model stays";
  }
  HeadlessConsole con;
  // Run before any drawing: there is no screen to leave, and none may be entered for it.
  platform::system("");
  EXPECT_EQ(con.shells(), 1);
  EXPECT_EQ(con.enters(), 0) << "the shell does not need the screen";
}

int returns_three(int, char**) { return 3; }
int draws_and_exits(int, char**) {
  gotoxy(1, 1);
  cputs("x");
  // Ends the body while the screen is still up, so there is no return statement. run_program() has
  // to give the terminal back and return 7.
  dos_exit(7);
}
// The body itself sees no error and returns 0; the failed output shows only in what run_program()
// returns.
int writes_to_closed_stdout(int, char**) {
  out_puts("lost");
  return 0;
}
int runs_out_of_memory(int, char**) { throw std::bad_alloc(); }

TEST(Console, RunProgramReturnsTheStatus) {
  {
    HeadlessConsole con;
    EXPECT_EQ(run_program(returns_three, 0, nullptr), 3);
    EXPECT_EQ(con.err(), "");
  }
  {
    HeadlessConsole con;
    EXPECT_EQ(run_program(draws_and_exits, 0, nullptr), 7);
    EXPECT_FALSE(con.screen_up()) << "the terminal is given back";
    EXPECT_EQ(con.leaves(), 1);
    // The x is painted before the screen is left, although no key read came to bring it there.
    EXPECT_EQ(con.paints(), 1);
  }
  struct Failing {
    const char* name;
    int (*body)(int, char**);
    bool closed_stdout;
    const char* message;
  };
  // The second case writes nothing and returns 3, and still gives 255: failed standard output
  // overrides the status of the body.
  const std::vector<Failing> failures = {
      {"closed stdout", writes_to_closed_stdout, true, "selkora: cannot write to standard output"},
      {"closed stdout, status 3", returns_three, true, "selkora: cannot write to standard output"},
      {"out of memory", runs_out_of_memory, false, "selkora: out of memory"},
  };
  for (const Failing& f : failures) {
    SCOPED_TRACE(f.name);
    HeadlessConsole con;
    if (f.closed_stdout) con.fail_stdout();
    EXPECT_EQ(run_program(f.body, 0, nullptr), 255);
    const std::string err = con.err();
    // Tests that the line starts with the message; more text may follow it on the same line.
    EXPECT_EQ(err.rfind(f.message, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.back(), '\n');
  }
}

TEST(Console, ShiftJisServices) {
  // Both ends of the two lead byte ranges, 0x81 to 0x9F and 0xE0 to 0xFC, with their neighbours
  // outside. -127 is 0x81 held in a signed char (129 - 256) and must count as a lead byte too.
  const std::vector<std::pair<int, int>> cases = {
      {0x80, 0}, {0x81, 1}, {0x9F, 1}, {0xA0, 0}, {0xDF, 0},
      {0xE0, 1}, {0xFC, 1}, {0xFD, 0}, {'a', 0},  {-127, 1},  // a signed char 0x81
  };
  for (auto [c, lead] : cases) EXPECT_EQ(iskanji(c) != 0, lead == 1) << c;
  // The trail byte 0x41 of the first character equals "A". A search byte by byte would stop at s +
  // 1, inside the pair; the right match is the separate A at s + 2.
  const char* s =
      "\x83\x41"
      "A";
  EXPECT_EQ(jstrstr(s, "A"), s + 2) << "matches start at character boundaries";
  EXPECT_EQ(jstrstr(s, ""), s);
  EXPECT_EQ(jstrstr(s, "B"), nullptr);
}

}  // namespace
}  // namespace platform
