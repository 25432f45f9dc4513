// Loading the input file into the message list.
#include "src/loader.hpp"

#include <cctype>
#include <cstring>

#include "src/store.hpp"

namespace selkora {

namespace {

constexpr int kNumberField = 5;

// atol on a NUL-terminated text: white space, an optional sign, digits.
long read_number(const char* s) {
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  long value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) value = value * 10 + (*s - '0');
  return negative ? -value : value;
}

}  // namespace

bool is_message_line(const char* piece, int length, std::int16_t* number) {
  // A piece shorter than the field has no fifth byte of its own; the bytes
  // behind it in the buffer belong to an earlier read.
  if (length < kNumberField) return false;
  char tmpline2[kNumberField + 1];
  std::memcpy(tmpline2, piece, kNumberField);
  tmpline2[kNumberField] = '\0';
  auto j = static_cast<std::int16_t>(read_number(tmpline2));
  if (j <= 0 || j >= 10000 || piece[kNumberField - 1] != ' ') return false;
  *number = j;
  return true;
}

void load_file(const char* fn_r) {
  platform::TextReader fp_r;
  if (!fp_r.open(fn_r)) {
    platform::out_error("\nERROR: ファイル %s を読み込めません。\n"_sj, fn_r);
    platform::dos_exit(255);
  }
  load_from(fp_r, fn_r);
}

void load_from(platform::TextReader& fp_r, const char* fn_r) {
  platform::out_printf("\nファイル %s から読み込みます。\n"_sj, fn_r);
  char tmpline1[256];
  int i = 0;
  while (i <= lmax) {
    int n = fp_r.gets(tmpline1, kInputPiece);
    if (n == 0) break;
    std::int16_t j;
    if (!is_message_line(tmpline1, n, &j)) continue;
    hstrcpy(linebuf[i], tmpline1);
    linenumber[i] = j;
    ++i;
  }
  // A read error (a directory, an I/O error) would otherwise cut the list short unseen.
  const bool failed = fp_r.error();
  fp_r.close();
  if (failed) {
    platform::out_error("\nERROR: ファイル %s を読み込めません。\n"_sj, fn_r);
    platform::dos_exit(255);
  }
  if (i == 0) {
    platform::out_error("１行も読み込めませんでした(;_;)\n"_sj);
    platform::dos_exit(255);
  }
  if (i <= lmax) {
    platform::out_printf("%d行読み込みました。\n"_sj, i);
    readline = static_cast<std::int16_t>(i);
    return;
  }
  platform::out_printf("%d行読み込みました。\n"_sj, static_cast<int>(lmax));
  readline = lmax;
  platform::out_printf("これ以上は読み込めません。処理を続けますか？[Y/N]"_sj);
  if (std::toupper(platform::getch()) != 'Y') platform::dos_exit(255);
}

void normalise_wrap() {
  for (int i = 1; i < readline; ++i) {
    int jump = linenumber[i] - linenumber[i - 1];
    if (jump > 5000) {
      for (int k = 0; k < i; ++k) linenumber[k] = static_cast<std::int16_t>(linenumber[k] + 10000);
      return;
    }
    if (jump < -5000) {
      for (int k = i; k < readline; ++k)
        linenumber[k] = static_cast<std::int16_t>(linenumber[k] + 10000);
      return;
    }
  }
}

void cut_newlines() {
  for (int i = 0; i < readline; ++i) {
    int j = hstrlen(linebuf[i]);
    if (j > 0 && linebuf[i][j - 1] == '\n') linebuf[i][j - 1] = '\0';
  }
}

void edge_guard(std::int16_t win_width) {
  if (win_width < 2 || win_width > kSlotSize - 1) return;
  for (int i = 0; i < readline; ++i) {
    char* line = linebuf[i];
    if (platform::iskanji(static_cast<unsigned char>(line[win_width - 2]))) {
      line[win_width - 2] = ' ';
      line[win_width - 1] = ' ';
    }
  }
}

}  // namespace selkora
