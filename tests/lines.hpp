// Texts for the tests of either layer and the end-to-end tests alike: the
// lines of a text, a text repeated, a message with a name put in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace selkora::testing {

// The lines of `text` split at each `end` (a newline unless told), without
// it: a last line without an end counts, nothing after a last end does.
inline std::vector<std::string> split_lines(std::string_view text, std::string_view end = "\n") {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = text.find(end, at);
    if (next == std::string_view::npos) next = text.size();
    lines.emplace_back(text.substr(at, next - at));
    at = next + end.size();
  }
  return lines;
}

// s, n times over.
inline std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A message of the program with `name` in place of its "%s".
inline std::string with_name(std::string format, std::string_view name) {
  return format.replace(format.find("%s"), 2, name);
}

}  // namespace selkora::testing
