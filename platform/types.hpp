// Plain records shared by the console door and the parts below it. Nothing
// here depends on anything else of selkora.
#pragma once

#include <cstdint>

namespace platform {

// The console's window and cursor as gettextinfo() reports them.
// Coordinates: the window edges are screen-absolute, the cursor
// window-relative; all count from 1.
struct text_info {
  unsigned char winleft, wintop, winright, winbottom;  // current window
  std::uint16_t attribute, normattr;
  unsigned char currmode, screenheight, screenwidth;
  unsigned char curx, cury;  // cursor, window-relative
};

}  // namespace platform
