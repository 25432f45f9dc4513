// The terminal's mouse reports as events: the SGR form ESC [ < b ; x ; y M
// (a press) or m (a release), which xterm mode 1006 sends, and the older
// form ESC [ M b x y of mode 1000 alone, each of its three bytes the value
// plus 32, so that no position past 223 can be carried (xterm sends 0 for
// one).
#pragma once

#include <string_view>

#include "platform/input_parser.hpp"

namespace platform {

class MouseReports final : public InputParser {
 public:
  // old_form: whether ESC [ M begins a report; false where it is a key of
  // the terminal's own (F1 of the SCO console).
  explicit MouseReports(bool old_form = true) : old_form_(old_form) {}

  // A whole report is one mouse event. A report cut short (by a pause or a
  // byte that cannot be part of it) or malformed makes nothing: its bytes
  // are taken, up to the byte that broke it, and never become keys.
  Parsed parse(std::string_view input, bool expired) const override;

 private:
  Parsed sgr(std::string_view input, bool expired) const;
  Parsed old(std::string_view input, bool expired) const;

  bool old_form_;
};

}  // namespace platform
