// List operations: marking, the string search and sorting.
//
// Coordinates: every position is relative to the list window, from 1.
#include "src/ops.hpp"

#include <cstdint>
#include <cstring>
#include <functional>

#include "src/screen.hpp"
#include "src/store.hpp"

namespace selkora {

using platform::cprintf;
using platform::gotoxy;

namespace {

constexpr int kFindWidth = 56;
constexpr int kFindHeight = 3;
constexpr int kFindInputOffset = 14;
constexpr int kFindCountOffset = 15;
constexpr int kFindNewOffset = 41;
// cgets maximum: 40 bytes of text and room for the NUL.
constexpr char kFindMax = 41;

const char* const kFindTop = "┌──────────────────────────────────────────────────────┐"_sj;
const char* const kFindInput = "│検索文字列 :                                          │"_sj;
const char* const kFindCancel = "│                      キャンセル                      │"_sj;
const char* const kFindSearching = "│             (ﾟﾟ )(｡｡ ) 検索中 ( ｡｡)( ﾟﾟ)             │"_sj;
const char* const kFindNoMatch = "│                      一致行なし                      │"_sj;
const char* const kFindResult = "│       一致 :      行      新規マーク :      行       │"_sj;
const char* const kFindBottom = "└──────────────────────────────────────────────────────┘"_sj;

constexpr int kSortWidth = 32;
constexpr int kSortHeight = 3;
const char* const kSortTop = "┌──────────────────────────────┐"_sj;
const char* const kSortQuestion = "│昇順ソート[U]／降順ソート[D]？│"_sj;
const char* const kSortWait = "│      少々お待ちを(･_･)/      │"_sj;
const char* const kSortBottom = "└──────────────────────────────┘"_sj;

// Folds the single-byte letters a to z, walking the text by characters
// from its start, in the search string and the line copies alike: the trail
// byte of a double-byte character is never folded, so the search does not
// confuse characters whose trail bytes differ only in case.
void fold_letters(char* s) {
  for (; *s != '\0'; ++s) {
    if (platform::iskanji(static_cast<unsigned char>(*s)) && s[1] != '\0') {
      ++s;
      continue;
    }
    *s = static_cast<char>(platform::ascii_upper(static_cast<unsigned char>(*s)));
  }
}

void swap_lines(int a, int b) {
  char* tmpstr = linebuf[a];
  const std::int16_t tmpnumber = linenumber[a];
  const std::int16_t tmpstatus = linestatus[a];
  linebuf[a] = linebuf[b];
  linenumber[a] = linenumber[b];
  linestatus[a] = linestatus[b];
  linebuf[b] = tmpstr;
  linenumber[b] = tmpnumber;
  linestatus[b] = tmpstatus;
}

// Selection sort on the line numbers: pass i takes the first line from i on
// whose number comes first by `before` and exchanges it with line i.
template <typename Before>
void selection_sort(Before before) {
  for (int i = 0; i < readline - 1; ++i) {
    std::int16_t bestnumber = linenumber[i];
    int bestline = i;
    for (int j = i + 1; j < readline; ++j) {
      if (before(linenumber[j], bestnumber)) {
        bestnumber = linenumber[j];
        bestline = j;
      }
    }
    if (before(bestnumber, linenumber[i])) swap_lines(i, bestline);
  }
}

}  // namespace

void pick(int mode_p_and_f) {
  int style;
  if (linestatus[cursor_line] == 0) {
    linestatus[cursor_line] = 1;
    style = kMarkedCursorRow;
  } else {
    linestatus[cursor_line] = 0;
    style = kCursorRow;
  }
  gotoxy(1, cursor_position);
  platform::textattr(style);
  row_text(cursor_line);
  platform::textattr(kWhite);
  platform::putch(7);
  if (mode_p_and_f == 1) forward();
}

void clear() {
  bool any = false;
  for (int i = 0; i < readline; ++i)
    if (linestatus[i] == 1) any = true;
  const std::int16_t mark = any ? 0 : 1;
  for (int i = 0; i < readline; ++i) linestatus[i] = mark;
  disp();
}

void reverse() {
  for (int i = 0; i < readline; ++i) linestatus[i] = linestatus[i] == 1 ? 0 : 1;
  disp();
}

void find() {
  int findnum = 0, newmark = 0;
  const Box box = centred_box(kFindWidth, kFindHeight);
  const int left = box.left, top = box.top;
  const char* const asking[kFindHeight] = {kFindTop, kFindInput, kFindBottom};
  draw_box(box, asking);

  platform::_setcursortype(1);
  gotoxy(left + kFindInputOffset, top + 1);
  char str[43] = {};
  str[0] = kFindMax;
  char* ptr = platform::cgets(str);
  platform::_setcursortype(0);

  if (std::strlen(ptr) == 0) {
    put_at(left, top + 1, kFindCancel);
    platform::pc98key(0);
    disp();
    return;
  }

  put_at(left, top + 1, kFindSearching);
  fold_letters(ptr);
  char upped_buf[kSlotSize];
  for (int i = 0; i < readline; ++i) {
    hstrcpy(upped_buf, linebuf[i]);
    fold_letters(upped_buf);
    if (platform::jstrstr(upped_buf, ptr) == nullptr) continue;
    ++findnum;
    if (linestatus[i] == 0) {
      linestatus[i] = 1;
      ++newmark;
    }
  }

  if (findnum == 0) {
    put_at(left, top + 1, kFindNoMatch);
  } else {
    disp();
    const char* const result[kFindHeight] = {kFindTop, kFindResult, kFindBottom};
    draw_box(box, result);
    gotoxy(left + kFindCountOffset, top + 1);
    cprintf("%4d", findnum);
    gotoxy(left + kFindNewOffset, top + 1);
    cprintf("%4d", newmark);
  }
  platform::pc98key(0);
  disp();
}

void sort() {
  const Box box = centred_box(kSortWidth, kSortHeight);
  const char* const asking[kSortHeight] = {kSortTop, kSortQuestion, kSortBottom};
  draw_box(box, asking);

  const int c = platform::ascii_upper(platform::getch());
  if (c == 'U') {
    put_at(box.left, box.top + 1, kSortWait);
    up_sort();
  } else if (c == 'D') {
    put_at(box.left, box.top + 1, kSortWait);
    down_sort();
  } else {
    disp();
    return;
  }
  go_top();
}

void up_sort() { selection_sort(std::less<std::int16_t>()); }

void down_sort() { selection_sort(std::greater<std::int16_t>()); }

}  // namespace selkora
