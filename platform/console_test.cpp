// The console core over the headless console: entering and leaving the
// screen, cprintf, cgets, key reads, standard output and run_program.
// Positions are window-relative where they go to the console, cells read
// back screen-absolute.
#include "platform/console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/headless.hpp"
#include "platform/sjis_literal.hpp"

namespace platform {
namespace {

HeadlessConsole::Options terminal_stdout() {
  HeadlessConsole::Options o;
  o.stdout_is_terminal = true;
  return o;
}

TEST(Console, DrawingEntersTheScreenAttributesDoNot) {
  {
    HeadlessConsole con;
    textattr(0x20F);
    normvideo();
    textattr(0x202);
    EXPECT_FALSE(con.model_made());
    EXPECT_EQ(con.enters(), 0);
    gotoxy(1, 1);
    EXPECT_TRUE(con.screen_up());
    EXPECT_EQ(con.enters(), 1);
    EXPECT_EQ(con.model().attribute(), 0x202) << "the attribute set before is applied";
    normvideo();
    EXPECT_EQ(con.model().attribute(), 0x0F);
  }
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
    HeadlessConsole con;
    call();
    EXPECT_TRUE(con.screen_up());
    EXPECT_EQ(con.enters(), 1);
    EXPECT_EQ(con.model().rows(), 25);
  }
}

TEST(Console, CprintfFormats) {
  struct Case {
    const char* name;
    std::function<int()> call;
    std::string row;  // row 1 from column 1
  };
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
    EXPECT_EQ(con.model().row_text(1).substr(0, c.row.size() + 1), c.row + " ");
    EXPECT_EQ(written, static_cast<int>(c.row.size()));
  }
}

// Bytes of an argument fill cells; bytes of the format act as codes.
TEST(Console, CprintfArgumentsArePlacedLiterally) {
  HeadlessConsole con;
  gotoxy(1, 2);
  cprintf("%s", "a\x1b[2J\r\nb\a");
  EXPECT_EQ(con.model().row_text(2).substr(0, 10), "a\x1b[2J\r\nb\a ");
  EXPECT_EQ(con.model().wherex(), 10);
  EXPECT_EQ(con.model().wherey(), 2);
  cprintf("\rx%c\n", '\t');
  EXPECT_EQ(con.model().row_text(2).substr(0, 3), "x\t[");
  EXPECT_EQ(con.model().wherex(), 3);
  EXPECT_EQ(con.model().wherey(), 3);
  cputs("\a");
  putch(7);
  EXPECT_EQ(con.model().row_text(3), std::string(80, ' ')) << "a bell places nothing";
  con.type("k");
  getch();
  EXPECT_EQ(con.bells(), 2) << "the painter rings the bells before the key read";
}

TEST(Console, CgetsTakesTypedText) {
  struct Case {
    const char* name;
    int max;
    std::function<void(HeadlessConsole&)> keys;
    std::string text;
  };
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
    std::memset(buf, '#', sizeof buf);
    buf[0] = static_cast<char>(c.max);
    gotoxy(5, 3);
    const char* got = cgets(buf);
    EXPECT_EQ(got, buf + 2);
    EXPECT_EQ(std::string(got), c.text);
    EXPECT_EQ(static_cast<unsigned char>(buf[1]), c.text.size());
    EXPECT_EQ(con.unread(), 0u) << "RETURN ended the input";
    // The echo: the text from column 5, one column per control character.
    const std::string row = con.model().row_text(3);
    EXPECT_EQ(row.substr(0, 4), "    ");
    EXPECT_EQ(row.substr(4, c.text.size() + 1), c.text + " ");
  }
}

TEST(Console, CgetsEchoFollowsTheCursor) {
  HeadlessConsole con;
  con.type(
      "a漢\x7f"
      "b\r");
  char buf[43] = {41};
  gotoxy(12, 11);
  _setcursortype(1);
  cgets(buf);
  EXPECT_EQ(con.model().wherex(), 14);
  EXPECT_EQ(con.model().cell(13, 11).ch, 'b');
  EXPECT_EQ(con.model().cell(14, 11).ch, ' ') << "the removed character left the screen";
  EXPECT_EQ(con.model().cell(15, 11).ch, ' ');
  EXPECT_EQ(con.paints(), 6) << "painted before every key read";
}

TEST(Console, KeyReads) {
  struct Case {
    std::string bytes;
    unsigned value;
  };
  const std::vector<Case> cases = {
      {"a", 0x1D61}, {"\r", 0x1C0D}, {" ", 0x3420}, {"\x1b[A", 0x3A00}, {"\x7f", 0x0E08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    HeadlessConsole con;
    con.type(c.bytes + c.bytes);
    EXPECT_EQ(pc98key(0), c.value);
    EXPECT_EQ(getch(), static_cast<int>(c.value & 0xFF));
    EXPECT_EQ(con.unread(), 0u);
    EXPECT_FALSE(con.model_made()) << "a key read outside the screen draws nothing";
  }
  HeadlessConsole con;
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
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line";
  }
}

TEST(Console, StandardOutputToAFileKeepsTheBytes) {
  HeadlessConsole con;
  const std::string text = std::string("漢字─"_sj) + "\x1b[31m\x8E";
  out_puts(text.c_str());
  out_printf("%s:%d%%%4d|%-3s|\n"_sj, "名", -5, 7, "a");
  out_flush();
  EXPECT_EQ(con.out(), text + "\n" + "名:-5%   7|a  |\n");
}

TEST(Console, StandardOutputToATerminalIsConverted) {
  HeadlessConsole con(terminal_stdout());
  out_puts("漢字 ┌─┐"_sj);
  EXPECT_EQ(con.out(), "漢字 ┌─┐\n");

  con.clear_out();
  out_puts("a\x1b[2Jb\tc");
  const std::string shown = con.out();
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << "an escape never reaches the terminal";
  EXPECT_EQ(shown.substr(0, 1), "a");
  EXPECT_NE(shown.find("[2Jb\tc\n"), std::string::npos);

  con.clear_out();
  const std::string name = "d\xC3\xA9j\xC3\xA0.log";  // a UTF-8 file name, as given
  out_printf("ファイル %s から読み込みます。%d\n"_sj, name.c_str(), 12);
  EXPECT_EQ(con.out(), "ファイル " + name + " から読み込みます。12\n");
}

// A word from outside cannot act on a terminal: every byte of it that is no
// printable character of the terminal's codeset shows as a placeholder
// there, and it stays as given in a file.
TEST(Console, WordsFromOutsideNeverControlATerminal) {
  struct Case {
    const char* codeset;
    const char* name;
    std::string word;
    std::string on_terminal;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "escape sequence", "x\x1b[2J.log", "x?[2J.log"},
      {"UTF-8", "title", "\x1b]0;owned\x07", "?]0;owned?"},
      {"UTF-8", "newline and tab", "a\nb\tc", "a?b?c"},
      {"UTF-8", "delete", "a\x7f", "a?"},
      {"UTF-8", "C1 CSI as UTF-8", "a\xc2\x9b" "2J", "a??2J"},
      {"UTF-8", "C1 CSI as a byte", "x\x9b" "2J.log", "x?2J.log"},
      {"UTF-8", "not UTF-8", "a\xc3(\xc0\x80\xed\xa0\x80\xf5\x80", "a?(???????"},
      {"UTF-8", "cut at the end", "a\xe6\xbc", "a??"},
      {"UTF-8", "letters, kanji, emoji", "d\xc3\xa9j\xc3\xa0 漢字 😀", "d\xc3\xa9j\xc3\xa0 漢字 😀"},
      // In the C locale nothing but ASCII is a character.
      {"ANSI_X3.4-1968", "CSI", "x\x9b" "2J.log", "x?2J.log"},
      {"ANSI_X3.4-1968", "UTF-8 letters", "d\xc3\xa9", "d??"},
      {"ANSI_X3.4-1968", "escape", "\x1b[2J", "?[2J"},
      // An 8-bit codeset: its letters stay, its C1 bytes do not.
      {"ISO-8859-1", "CSI", "x\x9b" "2J", "x?2J"},
      {"ISO-8859-1", "letters", "caf\xe9 \xa0\xff", "caf\xe9 \xa0\xff"},
      {"ISO-8859-1", "NEL", "a\x85" "b", "a?b"},
      {"KOI8-R", "CSI", "x\x9b" "2J", "x?2J"},
      // EUC-JP: its characters stay whole, even those that begin with a
      // byte of 0x8E or 0x8F.
      {"EUC-JP", "kanji", "\xb4\xc1\xbb\xfa.log", "\xb4\xc1\xbb\xfa.log"},
      {"EUC-JP", "half-width katakana", "\x8e\xb1", "\x8e\xb1"},
      {"EUC-JP", "CSI", "x\x9b" "2J", "x?2J"},
      {"EUC-JP", "a lead byte without its trail", "\xb4" "A\xb4", "?A?"},
      {"Shift_JIS", "kanji and kana", "\x8a\xbf\xb1", "\x8a\xbf\xb1"},
      {"Shift_JIS", "a lead byte without a trail", "\x9b" "2J\x81\x7f", "?2J??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + ": " + c.name);
    HeadlessConsole::Options o = terminal_stdout();
    o.codeset = c.codeset;
    {
      HeadlessConsole con(o);
      out_printf("[%s]\n", c.word.c_str());
      EXPECT_EQ(con.out(), "[" + c.on_terminal + "]\n");
    }
    {
      o.stdout_is_terminal = false;
      HeadlessConsole con(o);
      out_printf("[%s]\n", c.word.c_str());
      EXPECT_EQ(con.out(), "[" + c.word + "]\n");
    }
  }
}

// A message that ends the run reaches the person once: on standard output
// as ever, repeated on standard error when standard output is not a
// terminal and standard error goes elsewhere; the reason and the advice
// follow on standard error.
TEST(Console, EndingMessagesAreSeenOnceWithTheirReason) {
  struct Case {
    const char* name;
    bool stdout_terminal, stderr_terminal, joined;
    std::string out, err;
  };
  const std::string message = "\nERROR: ファイル x\x1b.log を読み込めません。\n"_sj;
  const std::string shown = "ERROR: ファイル x?.log を読み込めません。\n";
  const std::string reason = "selkora: x\x1b.log: No such file or directory\n";
  const std::string reason_shown = "selkora: x?.log: No such file or directory\n";
  const std::string advice = "Try 'selkora --help'.\n";
  const std::vector<Case> cases = {
      {"to a file, stderr a terminal", false, true, false, message, shown + reason_shown + advice},
      {"to a file, stderr a file", false, false, false, message,
       message.substr(1) + reason + advice},
      {"to a file, stderr the same file (2>&1)", false, false, true, message, reason + advice},
      {"to a terminal, stderr the same terminal", true, true, true, "\n" + shown,
       reason_shown + advice},
      {"to a terminal, stderr a file", true, false, false, "\n" + shown, reason + advice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole::Options o;
    o.stdout_is_terminal = c.stdout_terminal;
    o.stderr_is_terminal = c.stderr_terminal;
    o.stderr_joins_stdout = c.joined;
    HeadlessConsole con(o);
    out_error("\nERROR: ファイル %s を読み込めません。\n"_sj, "x\x1b.log");
    out_reason("x\x1b.log", ENOENT);
    out_reason("x\x1b.log", 0);  // no reason: no line
    out_advice("Try 'selkora --help'.");
    EXPECT_EQ(con.out(), c.out);
    EXPECT_EQ(con.err(), c.err);
  }
  HeadlessConsole con;
  out_error("強制終了"_sj);
  EXPECT_EQ(con.err(), "強制終了\n"_sj) << "a line of its own";
}

// To a file or a pipe, what is printed before the capture's encoding is
// known waits for it: a UTF-8 capture gets its messages in UTF-8 too, the
// words from outside as given; a Shift-JIS capture the bytes as ever.
TEST(Console, StandardOutputWaitsForTheCapturesEncoding) {
  const std::string name = "d\xC3\xA9j\xC3\xA0.log";
  auto before = [&] {
    out_puts("Selkora 2.0");
    out_printf("\nファイル %s から読み込みます。\n"_sj, name.c_str());
  };
  struct Case {
    const char* name;
    Encoding encoding;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"UTF-8", Encoding::kUtf8,
       "Selkora 2.0\n\nファイル " + name + " から読み込みます。\n3行読み込みました。\n漢字😀\n"},
      {"Shift-JIS", Encoding::kShiftJis,
       "Selkora 2.0\n\nファイル "_sj + name + " から読み込みます。\n3行読み込みました。\n"_sj +
           "漢字😀\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole con;
    before();
    EXPECT_EQ(con.written(), "") << "held";
    EXPECT_EQ(con.out(), "Selkora 2.0\n\nファイル "_sj + name + " から読み込みます。\n"_sj);
    out_encoding(c.encoding);
    out_printf("%d行読み込みました。\n"_sj, 3);
    out_puts_utf8("漢字😀");
    EXPECT_EQ(con.written(), c.out);
  }
  {
    // Not known when the run ends: Shift-JIS, as ever.
    HeadlessConsole con;
    EXPECT_EQ(run_program(
                  [](int, char**) {
                    out_puts("漢字"_sj);
                    out_puts_utf8("字");
                    return 0;
                  },
                  0, nullptr),
              0);
    EXPECT_EQ(con.written(), std::string("漢字\n"_sj) + "字\n");
  }
  {
    // A message that ends the run is not held back by an encoding to come.
    HeadlessConsole con;
    out_puts("Selkora 2.0");
    out_error("\nERROR: 入力ファイルと出力ファイルが同じです。\n"_sj);
    EXPECT_EQ(con.written(),
              std::string("Selkora 2.0\n") + "\nERROR: 入力ファイルと出力ファイルが同じです。\n"_sj);
    EXPECT_EQ(con.err(), "ERROR: 入力ファイルと出力ファイルが同じです。\n"_sj);
  }
  {
    // After a UTF-8 capture an ending message is UTF-8 on standard error too.
    HeadlessConsole con;
    out_encoding(Encoding::kUtf8);
    out_error("強制終了\n"_sj);
    EXPECT_EQ(con.written(), "強制終了\n");
    EXPECT_EQ(con.err(), "強制終了\n");
  }
  {
    // A terminal is written to at once, in its own codeset.
    HeadlessConsole con(terminal_stdout());
    out_puts("漢字"_sj);
    EXPECT_EQ(con.written(), "漢字\n");
  }
}

TEST(Console, InTheLocaleStandardOutputIsWrittenAsATerminalShowsIt) {
  struct Case {
    const char* codeset;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "使用方 ┌\n"},
      {"EUC-JP", "\xBB\xC8\xCD\xD1\xCA\xFD \xA8\xA3\n"},
      {"Shift_JIS", std::string("使用方 ┌"_sj) + "\n"},  // the terminal reads the bytes
      {"ANSI_X3.4-1968", "?????? ?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset);
    HeadlessConsole::Options o;
    o.codeset = c.codeset;
    HeadlessConsole con(o);
    out_in_locale();
    out_puts("使用方 ┌"_sj);
    EXPECT_EQ(con.written(), c.out);
  }
}

// On a terminal the start-up notices go out in one write, when the list
// screen is entered or a key is read, never after a question's key read.
TEST(Console, StandardOutputToATerminalIsWrittenAtTheFlushPoints) {
  {
    HeadlessConsole con(terminal_stdout());
    out_puts("Selkora 2.0");
    out_printf("\n設定ファイル %s がありません。\n"_sj, "/usr/bin/selkora.CFG");
    out_printf("\nファイル %s から読み込みます。\n"_sj, "capture.log");
    out_printf("%d行読み込みました。\n"_sj, 22);
    EXPECT_EQ(con.writes().size(), 0u);
    gotoxy(1, 1);
    ASSERT_EQ(con.writes().size(), 1u) << "one write, before the list screen";
    EXPECT_EQ(con.writes()[0].rfind("Selkora 2.0\n", 0), 0u);
    EXPECT_NE(con.writes()[0].find("22行読み込みました。\n"), std::string::npos);
  }
  {
    HeadlessConsole con(terminal_stdout());
    out_printf("これ以上は読み込めません。処理を続けますか？[Y/N]"_sj);
    con.type("y");
    EXPECT_EQ(getch(), 'y');
    ASSERT_EQ(con.writes().size(), 1u) << "the question before its key read";
    EXPECT_EQ(con.writes()[0], "これ以上は読み込めません。処理を続けますか？[Y/N]");
  }
}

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
  platform::system("");
  EXPECT_EQ(con.shells(), 1);
  EXPECT_EQ(con.enters(), 0) << "the shell does not need the screen";
}

int returns_three(int, char**) { return 3; }
int draws_and_exits(int, char**) {
  gotoxy(1, 1);
  cputs("x");
  dos_exit(7);
}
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
    EXPECT_EQ(con.paints(), 1);
  }
  struct Failing {
    const char* name;
    int (*body)(int, char**);
    bool closed_stdout;
    const char* message;
  };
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
    EXPECT_EQ(err.rfind(f.message, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.back(), '\n');
  }
}

TEST(Console, ShiftJisServices) {
  const std::vector<std::pair<int, int>> cases = {
      {0x80, 0}, {0x81, 1}, {0x9F, 1}, {0xA0, 0}, {0xDF, 0},
      {0xE0, 1}, {0xFC, 1}, {0xFD, 0}, {'a', 0},  {-127, 1},  // a signed char 0x81
  };
  for (auto [c, lead] : cases) EXPECT_EQ(iskanji(c) != 0, lead == 1) << c;
  const char* s =
      "\x83\x41"
      "A";
  EXPECT_EQ(jstrstr(s, "A"), s + 2) << "matches start at character boundaries";
  EXPECT_EQ(jstrstr(s, ""), s);
  EXPECT_EQ(jstrstr(s, "B"), nullptr);
}

}  // namespace
}  // namespace platform
