// selkora_probe: a small console program that drives the platform layer in
// a real terminal, for the end-to-end tests of the platform alone.
//
//   selkora_probe keys [LOG]   a frame, a reverse row, a row of Japanese in
//                              reverse yellow and green, the cursor hidden;
//                              shows every key (pc98key, hex) and appends it
//                              to LOG (default keys.log); ends on 'q';
//                              its pid goes to probe.pid
//   selkora_probe cursor       the cursor shown at column 5, row 3; ends on a key
//   selkora_probe question     "Go on? (Y/N)" on stdout, one getch() outside
//                              the list screen, then "key XX" on stdout
//   selkora_probe shell        the screen, then the shell escape on a key,
//                              the screen again; ends on 'q'
//   selkora_probe exit255      the screen, then dos_exit(255)
//
// Coordinates: window-relative, as the console calls take them.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.hpp"
#include "platform/sjis_literal.hpp"

namespace {

std::string hex4(unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", value & 0xFFFF);
  return buf;
}

void draw_frame(const char* title) {
  platform::_setcursortype(0);
  platform::clrscr();
  platform::gotoxy(1, 1);
  platform::cputs("┌──────────────────┐"_sj);
  platform::gotoxy(1, 2);
  platform::cputs("│"_sj);
  platform::cputs(title);
  platform::gotoxy(20, 2);
  platform::cputs("│"_sj);
  platform::gotoxy(1, 3);
  platform::cputs("└──────────────────┘"_sj);
  platform::gotoxy(1, 5);
  platform::textattr(0x20F);
  platform::cputs(" reverse row ");
  platform::gotoxy(1, 6);
  platform::textattr(0x20E);
  platform::cputs("漢字"_sj);
  platform::textattr(0x202);
  platform::cputs(" green 日本語"_sj);
  platform::normvideo();
}

int keys(const char* log_path) {
  draw_frame(" probe keys");
  std::FILE* log = std::fopen(log_path, "a");
  if (log == nullptr) platform::dos_exit(2);
  // For the tests that signal the probe itself when a shell runs it.
  if (std::FILE* pid = std::fopen("probe.pid", "w")) {
    std::fprintf(pid, "%ld\n", static_cast<long>(getpid()));
    std::fclose(pid);
  }
  for (int n = 1;; ++n) {
    platform::gotoxy(1, 7);
    platform::cputs("ready");
    unsigned key = platform::pc98key(0);
    std::string line = "key " + hex4(key);
    std::fprintf(log, "%s\n", hex4(key).c_str());
    std::fflush(log);
    platform::gotoxy(1, 8);
    platform::cputs(line.c_str());
    platform::cputs(" #");
    platform::cputs(std::to_string(n).c_str());
    platform::clreol();
    if ((key & 0xFF) == 'q') break;
  }
  std::fclose(log);
  return 0;
}

int cursor() {
  draw_frame(" probe cursor");
  platform::_setcursortype(1);
  platform::gotoxy(5, 3);
  platform::getch();
  return 0;
}

int question() {
  platform::out_printf("Go on? (Y/N)");
  int c = platform::getch();
  platform::out_printf("key %s\n", hex4(static_cast<unsigned>(c)).c_str() + 2);
  return 0;
}

int shell() {
  draw_frame(" probe shell");
  platform::getch();
  platform::system("");
  for (;;) {
    draw_frame(" probe back");
    if (platform::getch() == 'q') return 0;
  }
}

int exit255() {
  draw_frame(" probe exit255");
  platform::dos_exit(255);
}

int probe(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "keys") == 0) return keys(argc > 2 ? argv[2] : "keys.log");
  if (std::strcmp(mode, "cursor") == 0) return cursor();
  if (std::strcmp(mode, "question") == 0) return question();
  if (std::strcmp(mode, "shell") == 0) return shell();
  if (std::strcmp(mode, "exit255") == 0) return exit255();
  platform::out_puts("usage: selkora_probe keys [LOG] | cursor | question | shell | exit255");
  return 1;
}

}  // namespace

int main(int argc, char** argv) { return platform::run_program(probe, argc, argv); }
