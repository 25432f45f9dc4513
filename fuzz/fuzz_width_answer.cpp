// The width question's answer among random bytes: keys typed before it and
// after it, arriving in the same reads as the answer. Only the true answer
// is a reply, every other byte makes the keys and reports it makes without
// the answer in between, and nothing of the answer is ever a key.
//
// Input: byte 0 picks the codeset, the answer (22: narrow, 23: wide) and
// whether the answer comes right after the bytes before it or after a
// pause; byte 1 where the bytes before it end; then the bytes, 0xFF a
// pause longer than any ESC wait.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input_chain.hpp"
#include "platform/replies.hpp"
#include "tests/byte_script.hpp"

namespace {

using platform::testing::kPause;
using platform::testing::Script;
using platform::testing::with_pauses;

void await(platform::Replies& r) { r.await_cursor_report(1, 21, 23); }

// True when an answer the question awaits stands anywhere in the bytes.
bool holds_an_answer(std::string_view bytes) {
  platform::Replies r;
  await(r);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (r.parse(bytes.substr(i), false).verdict == platform::Parsed::Verdict::kComplete)
      return true;
  return false;
}

std::vector<platform::Event> events_of(const char* codeset, std::vector<int> script) {
  platform::Replies replies;
  await(replies);
  platform::InputChain chain(25, codeset, {}, replies);
  Script source(std::move(script));
  return platform::testing::collect_events(chain, source, 100000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const char* codeset = platform::testing::kFuzzCodesets[data[0] & 3];
  const int column = (data[0] & 4) != 0 ? 23 : 22;
  const bool paused = (data[0] & 8) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string_view before = rest.substr(0, std::min<std::size_t>(data[1], rest.size()));
  const std::string_view after = rest.substr(before.size());
  // Bytes that hold an answer of their own are no test of this one.
  if (holds_an_answer(before) || holds_an_answer(after)) return 0;

  const std::string answer = "\x1b[1;" + std::to_string(column) + "R";
  std::vector<int> with = with_pauses(before);
  if (paused) with.push_back(kPause);
  for (int b : with_pauses(answer)) with.push_back(b);
  for (int b : with_pauses(after)) with.push_back(b);
  std::vector<int> without = with_pauses(before);
  without.push_back(kPause);
  for (int b : with_pauses(after)) without.push_back(b);

  std::vector<platform::Event> got = events_of(codeset, with);
  const std::vector<platform::Event> want = events_of(codeset, without);
  int replies = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i].kind != platform::Event::Kind::kReply) continue;
    if (got[i].reply.row != 1 || got[i].reply.column != column) std::abort();
    ++replies;
    got.erase(got.begin() + static_cast<std::ptrdiff_t>(i));
    --i;
  }
  if (replies != 1) std::abort();
  if (got != want) std::abort();
  return 0;
}
