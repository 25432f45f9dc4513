// Standard output through the console: bytes kept for a file, converted
// for a terminal, words from outside that never act on a terminal, ending
// messages seen once with their reason, what waits for the capture's
// encoding, and when a terminal is written to.
#include "platform/out_text.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/headless.hpp"
#include "platform/sjis_literal.hpp"

namespace platform {
namespace {

HeadlessConsole::Options terminal_stdout() {
  HeadlessConsole::Options o;
  o.stdout_is_terminal = true;
  return o;
}

TEST(StandardOutput, StandardOutputToAFileKeepsTheBytes) {
  HeadlessConsole con;
  const std::string text = std::string("漢字─"_sj) + "\x1b[31m\x8E";
  out_puts(text.c_str());
  out_printf("%s:%d%%%4d|%-3s|\n"_sj, "名", -5, 7, "a");
  out_flush();
  EXPECT_EQ(con.out(), text + "\n" + "名:-5%   7|a  |\n");
}

TEST(StandardOutput, StandardOutputToATerminalIsConverted) {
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
TEST(StandardOutput, WordsFromOutsideNeverControlATerminal) {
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
TEST(StandardOutput, EndingMessagesAreSeenOnceWithTheirReason) {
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
TEST(StandardOutput, StandardOutputWaitsForTheCapturesEncoding) {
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
    // Nor when memory runs out before it is known.
    HeadlessConsole con;
    EXPECT_EQ(run_program(
                  [](int, char**) -> int {
                    out_puts("漢字"_sj);
                    throw std::bad_alloc();
                  },
                  0, nullptr),
              255);
    EXPECT_EQ(con.written(), "漢字\n"_sj);
    EXPECT_EQ(con.err(), "selkora: out of memory\n");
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

TEST(StandardOutput, InTheLocaleStandardOutputIsWrittenAsATerminalShowsIt) {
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
TEST(StandardOutput, StandardOutputToATerminalIsWrittenAtTheFlushPoints) {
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

}  // namespace
}  // namespace platform
