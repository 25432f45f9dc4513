// Mouse reports as a terminal sends them, for the tests of the list's key
// loop and the end-to-end tests of the mouse.
#pragma once

#include <string>

namespace selkora::testing {

// Button words: the left, middle and right buttons, the wheel up and down.
constexpr int kLeft = 0, kMiddle = 1, kRight = 2, kWheelUp = 64, kWheelDown = 65;

// A report as xterm sends it with mode 1006: button word, the cell
// (screen-absolute, from 1), press or release.
inline std::string sgr(int button, int column, int row, bool press = true) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
         std::to_string(row) + (press ? "M" : "m");
}

// The same in the older form of mode 1000 alone.
inline std::string old_report(int button, int column, int row) {
  return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(32 + column) +
         static_cast<char>(32 + row);
}

}  // namespace selkora::testing
