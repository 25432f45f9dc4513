// The PC-98 keyboard's scan codes by the name of their key: the one place
// a scan code is written as a number. pc98key() gives them in its high
// byte; the key decoder's tables, the terminal's key strings and the
// program's key table all name them from here.
#pragma once

#include <cstdint>

namespace platform::scan {

// The main keys, by the legend on the key (the unshifted character first).
inline constexpr std::uint8_t kEsc = 0x00;
inline constexpr std::uint8_t k1 = 0x01;
inline constexpr std::uint8_t k2 = 0x02;
inline constexpr std::uint8_t k3 = 0x03;
inline constexpr std::uint8_t k4 = 0x04;
inline constexpr std::uint8_t k5 = 0x05;
inline constexpr std::uint8_t k6 = 0x06;
inline constexpr std::uint8_t k7 = 0x07;
inline constexpr std::uint8_t k8 = 0x08;
inline constexpr std::uint8_t k9 = 0x09;
inline constexpr std::uint8_t k0 = 0x0A;
inline constexpr std::uint8_t kMinus = 0x0B;      // - =
inline constexpr std::uint8_t kCaret = 0x0C;      // ^ `
inline constexpr std::uint8_t kYen = 0x0D;        // \ |
inline constexpr std::uint8_t kBackspace = 0x0E;  // BS
inline constexpr std::uint8_t kTab = 0x0F;
inline constexpr std::uint8_t kQ = 0x10;
inline constexpr std::uint8_t kW = 0x11;
inline constexpr std::uint8_t kE = 0x12;
inline constexpr std::uint8_t kR = 0x13;
inline constexpr std::uint8_t kT = 0x14;
inline constexpr std::uint8_t kY = 0x15;
inline constexpr std::uint8_t kU = 0x16;
inline constexpr std::uint8_t kI = 0x17;
inline constexpr std::uint8_t kO = 0x18;
inline constexpr std::uint8_t kP = 0x19;
inline constexpr std::uint8_t kAt = 0x1A;            // @ ~
inline constexpr std::uint8_t kLeftBracket = 0x1B;   // [ {
inline constexpr std::uint8_t kReturn = 0x1C;
inline constexpr std::uint8_t kA = 0x1D;
inline constexpr std::uint8_t kS = 0x1E;
inline constexpr std::uint8_t kD = 0x1F;
inline constexpr std::uint8_t kF = 0x20;
inline constexpr std::uint8_t kG = 0x21;
inline constexpr std::uint8_t kH = 0x22;
inline constexpr std::uint8_t kJ = 0x23;
inline constexpr std::uint8_t kK = 0x24;
inline constexpr std::uint8_t kL = 0x25;
inline constexpr std::uint8_t kSemicolon = 0x26;     // ; +
inline constexpr std::uint8_t kColon = 0x27;         // : *
inline constexpr std::uint8_t kRightBracket = 0x28;  // ] }
inline constexpr std::uint8_t kZ = 0x29;
inline constexpr std::uint8_t kX = 0x2A;
inline constexpr std::uint8_t kC = 0x2B;
inline constexpr std::uint8_t kV = 0x2C;
inline constexpr std::uint8_t kB = 0x2D;
inline constexpr std::uint8_t kN = 0x2E;
inline constexpr std::uint8_t kM = 0x2F;
inline constexpr std::uint8_t kComma = 0x30;       // , <
inline constexpr std::uint8_t kPeriod = 0x31;      // . >
inline constexpr std::uint8_t kSlash = 0x32;       // / ?
inline constexpr std::uint8_t kUnderscore = 0x33;  // _
inline constexpr std::uint8_t kSpace = 0x34;
inline constexpr std::uint8_t kXfer = 0x35;

// The editing and cursor keys.
inline constexpr std::uint8_t kRollUp = 0x36;
inline constexpr std::uint8_t kRollDown = 0x37;
inline constexpr std::uint8_t kIns = 0x38;
inline constexpr std::uint8_t kDel = 0x39;
inline constexpr std::uint8_t kUp = 0x3A;
inline constexpr std::uint8_t kLeft = 0x3B;
inline constexpr std::uint8_t kRight = 0x3C;
inline constexpr std::uint8_t kDown = 0x3D;
inline constexpr std::uint8_t kHome = 0x3E;  // HOME/CLR
inline constexpr std::uint8_t kHelp = 0x3F;
inline constexpr std::uint8_t kShiftHome = 0xAE;  // SHIFT + HOME/CLR

// The keypad.
inline constexpr std::uint8_t kPadMinus = 0x40;
inline constexpr std::uint8_t kPadSlash = 0x41;
inline constexpr std::uint8_t kPad7 = 0x42;
inline constexpr std::uint8_t kPad8 = 0x43;
inline constexpr std::uint8_t kPad9 = 0x44;
inline constexpr std::uint8_t kPadStar = 0x45;
inline constexpr std::uint8_t kPad4 = 0x46;
inline constexpr std::uint8_t kPad5 = 0x47;
inline constexpr std::uint8_t kPad6 = 0x48;
inline constexpr std::uint8_t kPadPlus = 0x49;
inline constexpr std::uint8_t kPad1 = 0x4A;
inline constexpr std::uint8_t kPad2 = 0x4B;
inline constexpr std::uint8_t kPad3 = 0x4C;
inline constexpr std::uint8_t kPadEquals = 0x4D;
inline constexpr std::uint8_t kPad0 = 0x4E;
inline constexpr std::uint8_t kPadComma = 0x4F;
inline constexpr std::uint8_t kPadPeriod = 0x50;

// The function keys f·1 to f·10.
inline constexpr std::uint8_t kF1 = 0x62;
inline constexpr std::uint8_t kF2 = 0x63;
inline constexpr std::uint8_t kF3 = 0x64;
inline constexpr std::uint8_t kF4 = 0x65;
inline constexpr std::uint8_t kF5 = 0x66;
inline constexpr std::uint8_t kF6 = 0x67;
inline constexpr std::uint8_t kF7 = 0x68;
inline constexpr std::uint8_t kF8 = 0x69;
inline constexpr std::uint8_t kF9 = 0x6A;
inline constexpr std::uint8_t kF10 = 0x6B;

// Given to every key of the terminal that has no operation anywhere (never
// ESC, Q or RETURN, so that it cannot end the key loop).
inline constexpr std::uint8_t kNoOp = 0x7F;

}  // namespace platform::scan
