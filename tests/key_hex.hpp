// A key as selkora_probe logs it: the pc98key() value in four hex digits,
// scan code first, made from the scan code's name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/scan_codes.hpp"

namespace selkora::e2e {

inline std::string key_hex(std::uint8_t scan, std::uint8_t ch = 0) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X", scan, ch);
  return buf;
}

}  // namespace selkora::e2e
