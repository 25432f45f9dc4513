// The usage text of /? and --help as selkora prints it, Shift-JIS, for the
// tests that check it byte for byte; and what --help adds after it.
#pragma once

#include "platform/sjis_literal.hpp"

namespace selkora::testing {

inline constexpr const char* kUsageText =
    "\n使用方: selkora [/ｵﾌﾟｼｮﾝ] [入力ﾌｧｲﾙ] [出力ﾌｧｲﾙ]\n\n"
    "ｵﾌﾟｼｮﾝ: /A  全読モード\n"
    "        /S  省メモリモード(300行まで)\n"
    "        /S- 通常メモリモード(1500行まで)(ﾃﾞﾌｫﾙﾄ)\n"
    "        /P  マーク時カーソル進行する\n"
    "        /P- マーク時カーソル進行しない(ﾃﾞﾌｫﾙﾄ)\n"
    "        /W  画面枠あり(ﾃﾞﾌｫﾙﾄ)\n"
    "        /W- 画面枠無し\n"
    "        /?  使用方\n"_sj;

// The end of --help, after the usage text: where the keys are told.
inline constexpr const char* kHelpKeys = "\nキー操作については man selkora を参照してください。\n"_sj;

}  // namespace selkora::testing
