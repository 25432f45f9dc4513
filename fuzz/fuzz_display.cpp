// The display mapping's invariant: whatever bytes a captured line holds, no
// control byte and no escape sequence of it reaches the terminal, on the
// screen (every cell's glyph in every codeset and mode) or on standard
// output (the conversion for a terminal), and every model column stays one
// terminal column.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display_map.hpp"
#include "platform/screen_model.hpp"
#include "platform/sjis.hpp"

namespace {

// A byte a terminal would act on: C0, DEL, and in UTF-8 the C1 controls.
bool acts(std::string_view bytes, bool utf8) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x20 || b == 0x7F) return true;
    if (utf8 && b == 0xC2 && i + 1 < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

struct Mode {
  const char* codeset;
  platform::DisplayMode mode;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Mode kModes[] = {
      {"UTF-8", {false, "qxlkmjtuvwn"}},     {"UTF-8", {true, "qxlkmjtuvwn"}},
      {"ANSI_X3.4-1968", {false, "qxlkmj"}}, {"ANSI_X3.4-1968", {false, ""}},
      {"EUC-JP", {false, "qxlkmj"}},         {"SHIFT_JIS", {false, ""}},
  };
  static const std::vector<std::unique_ptr<platform::DisplayMap>> maps = [] {
    std::vector<std::unique_ptr<platform::DisplayMap>> m;
    for (const Mode& mode : kModes)
      m.push_back(std::make_unique<platform::DisplayMap>(mode.codeset, mode.mode));
    return m;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The bytes as a captured line lands in the model: a row of the list.
  platform::ScreenModel model(2);
  model.gotoxy(1, 1);
  model.write(text.substr(0, 160), true);
  for (std::size_t m = 0; m < maps.size(); ++m) {
    const platform::DisplayMap& map = *maps[m];
    const bool utf8 = map.codeset().kind() == platform::sjis::CodesetKind::kUtf8;
    for (int r = 1; r <= 2; ++r) {
      const platform::Cell* cells = model.row_cells(r);
      std::vector<platform::TermCell> out(80);
      map.map_row(cells, 80, out.data());
      for (int c = 0; c < 80;) {
        const platform::Cell& cell = cells[c];
        const int w = cell.width == 2 && c + 1 < 80 ? 2 : 1;
        const platform::DisplayMap::Glyph& g =
            cell.width == 0 ? platform::DisplayMap::broken() : map.glyph(cell.ch, w);
        if (acts(std::string_view(g.text, g.length), utf8) ||
            acts(std::string_view(g.pad_text, g.pad_length), utf8))
          std::abort();
        // One terminal column per model column.
        if (g.columns > w || (w == 2 && g.columns == 1 && g.pad_length == 0)) std::abort();
        c += w;
      }
    }
    // Standard output to a terminal: only newline and tab pass.
    const std::string shown = map.codeset().to_terminal(text);
    for (char ch : shown)
      if (ch != '\n' && ch != '\t' && acts(std::string_view(&ch, 1), false)) std::abort();
    if (utf8 && acts(shown, true)) {
      // A C1 control in UTF-8 is two bytes, newline and tab are not among them.
      for (std::size_t i = 0; i + 1 < shown.size(); ++i)
        if (static_cast<unsigned char>(shown[i]) == 0xC2 &&
            static_cast<unsigned char>(shown[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(shown[i + 1]) <= 0x9F)
          std::abort();
    }
  }
  return 0;
}
