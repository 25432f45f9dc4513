// The terminfo capabilities selkora reads, by name: a misspelt name does
// not compile. Their terminfo names are in one table, in terminfo.cpp,
// row for row in the order below; a new capability is a name here and a
// row there.
#pragma once

#include <cstdint>

namespace platform {

enum class StringCap : std::uint8_t {
  // The screen and the cursor.
  kClear,
  kSmcup,
  kRmcup,
  kCivis,
  kCnorm,
  kCvvis,
  kCr,
  kCup,
  kHpa,
  kVpa,
  kBel,
  // Writing and erasing.
  kEl,
  kEch,
  kRep,
  kSmir,
  kRmir,
  kIch1,
  kIch,
  // Renditions.
  kSgr0,
  kSgr,
  kRev,
  kSmul,
  kRmul,
  kSmso,
  kRmso,
  kBlink,
  kBold,
  kSetaf,
  kSetf,
  kSetab,
  kSmacs,
  kRmacs,
  kAcsc,
  kEnacs,
  // Input: the keypad mode, the mouse, the cursor position request.
  kSmkx,
  kRmkx,
  kKmous,
  kU7,
  // Keys.
  kKcuu1,
  kKcud1,
  kKcub1,
  kKcuf1,
  kKnp,
  kKpp,
  kKhome,
  kKHOM,
  kKf1,
  kKf2,
  kKf3,
  kKf4,
  kKf5,
  kKf6,
  kKf7,
  kKf8,
  kKf9,
  kKf10,
  kKich1,
  kKdch1,
  // Parameterised strings the tests compare with the library.
  kCuf,
  kCub,
  kCud,
  kCuu,
  kDch,
  kIl,
  kDl,
  kCsr,
  kCount,
};

enum class FlagCap : std::uint8_t {
  kAm,    // the cursor wraps at the right margin
  kXenl,  // ...but only when the next character comes
  kCount,
};

enum class NumberCap : std::uint8_t {
  kColors,
  kLines,
  kCols,
  kCount,
};

}  // namespace platform
