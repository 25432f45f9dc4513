// The end-to-end tests drive selkora in tmux. Without tmux every case
// reports itself as skipped, so that a run never passes for one that
// tested the program in a terminal.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A skip recorded when a case starts keeps its body from running. (A skip
// in a global environment's SetUp would let the cases pass unrun.)
class NeedsTmux : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    static const bool present = std::system("tmux -V >/dev/null 2>&1") == 0;
    if (!present) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  }
};

[[maybe_unused]] const bool kNeedsTmux = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new NeedsTmux);
  return true;
}();

}  // namespace
