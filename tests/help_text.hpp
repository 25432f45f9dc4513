// The help panel as selkora shows it, for the tests that check it: its 17
// rows of 46 columns, in UTF-8 as a terminal shows them and in Shift-JIS
// as the screen model holds them, both made from the one list below.
#pragma once

#include <string>
#include <vector>

#include "platform/sjis_literal.hpp"

// ROW(text) for each row, top to bottom.
#define SELKORA_HELP_ROWS(ROW)                             \
  ROW("┌────────────────────────────────────────────┐") \
  ROW("│[↑][8][E]／[↓][2][X] : カーソル上下移動   │")     \
  ROW("│       [→][ROLLUP][6] : １画面上スクロール │")    \
  ROW("│     [←][ROLLDOWN][4] : １画面下スクロール │")    \
  ROW("│              [Z]／[W] : １行上下スクロール │")    \
  ROW("│              [T]／[B] : 最上行／最下行     │")    \
  ROW("│                                            │")    \
  ROW("│               [SPACE] : マーク             │")    \
  ROW("│             [HOMECLR] : クリア･全マーク    │")    \
  ROW("│     [SHIFT]+[HOMECLR] : マーク反転         │")    \
  ROW("│                                            │")    \
  ROW("│                   [S] : 並べ換え(昇･降順)  │")    \
  ROW("│                   [F] : 文字列検索         │")    \
  ROW("│                   [H] : MS-DOS SHELL       │")    \
  ROW("│                                            │")    \
  ROW("│  [RETURN][ESC][Q] : 終了   [A] : 全読終了  │")    \
  ROW("└────────────────────────────────────────────┘")

namespace selkora::testing {

inline const std::vector<std::string>& help_rows_utf8() {
#define SELKORA_HELP_ROW_UTF8(text) text,
  static const std::vector<std::string> rows = {SELKORA_HELP_ROWS(SELKORA_HELP_ROW_UTF8)};
#undef SELKORA_HELP_ROW_UTF8
  return rows;
}

inline const std::vector<std::string>& help_rows_sjis() {
#define SELKORA_HELP_ROW_SJIS(text) text##_sj,
  static const std::vector<std::string> rows = {SELKORA_HELP_ROWS(SELKORA_HELP_ROW_SJIS)};
#undef SELKORA_HELP_ROW_SJIS
  return rows;
}

}  // namespace selkora::testing
