#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "tests/test_files.hpp"

namespace {

using selkora::testing::read_file;
using selkora::testing::TempDir;
using selkora::testing::write_file;

// Every piece gets() returns until the end, each as the bytes it stored.
std::vector<std::string> pieces(platform::TextReader& reader, int size) {
  std::vector<std::string> out;
  std::vector<char> buf(static_cast<std::size_t>(size) + 8, '#');
  for (int n; (n = reader.gets(buf.data(), size)) > 0;) {
    EXPECT_EQ(buf[static_cast<std::size_t>(n)], '\0');
    out.emplace_back(buf.data(), static_cast<std::size_t>(n));
  }
  return out;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  int size;
  std::vector<std::string> expected;
};

TEST(TextReader, ReadsDosTextInPiecesFromMemoryAndFromAFile) {
  using namespace std::string_literals;
  const std::string long_line(100, 'x');
  const std::vector<ReadCase> cases = {
      // CR bytes are dropped wherever they stand; CR LF reads as one newline.
      {"crlf", "ab\r\ncd\r\n", 81, {"ab\n", "cd\n"}},
      {"cr alone joins lines", "ab\rcd\r\n\r\r\n", 81, {"abcd\n", "\n"}},
      // 0x1A ends the text, also in the middle of a line.
      {"eof byte",
       "ab\ncd\x1a"
       "ef\ngh\n",
       81,
       {"ab\n", "cd"}},
      {"eof byte first",
       "\x1a"
       "ab\n",
       81,
       {}},
      // A line longer than size - 1 comes in pieces of size - 1 bytes.
      {"long line", long_line + "\n", 81, {std::string(80, 'x'), std::string(20, 'x') + "\n"}},
      {"exact piece", std::string(80, 'y') + "\n", 81, {std::string(80, 'y'), "\n"}},
      {"small pieces", "abcde\n", 3, {"ab", "cd", "e\n"}},
      // A CR does not count against the piece.
      {"cr in piece", "ab\r\r\rc\n", 4, {"abc", "\n"}},
      // NUL bytes are stored like any other byte.
      {"nul", "a\0b\nc\n"s, 81, {"a\0b\n"s, "c\n"}},
      {"last line without newline", "ab\ncd", 81, {"ab\n", "cd"}},
      {"empty", "", 81, {}},
  };
  TempDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::TextReader memory;
    memory.open_memory(c.bytes);
    EXPECT_EQ(pieces(memory, c.size), c.expected);
    EXPECT_FALSE(memory.error());

    const std::string path = dir.file("in.txt");
    write_file(path, c.bytes);
    platform::TextReader file;
    ASSERT_TRUE(file.open(path.c_str()));
    EXPECT_EQ(pieces(file, c.size), c.expected);
    EXPECT_FALSE(file.error());
    file.close();
    file.close();  // safe twice
  }
}

TEST(TextReader, LargeFileAcrossBufferBoundariesKeepsEveryByte) {
  // CR LF pairs and long lines fall across the read buffer's edges.
  std::string bytes;
  std::string expected;
  for (int i = 0; bytes.size() < 600000; ++i) {
    std::string text(static_cast<std::size_t>(i % 170), static_cast<char>('a' + i % 26));
    text += static_cast<char>(0x80 + i % 0x7f);  // Shift-JIS bytes pass unchanged
    bytes += text + (i % 3 == 0 ? "\n" : "\r\n");
    expected += text + "\n";
  }
  TempDir dir;
  write_file(dir.file("big.txt"), bytes);
  platform::TextReader reader;
  ASSERT_TRUE(reader.open(dir.file("big.txt").c_str()));
  std::string joined;
  for (const std::string& piece : pieces(reader, 81)) {
    ASSERT_LE(piece.size(), 80u);
    ASSERT_TRUE(piece.size() == 80 || piece.back() == '\n') << piece;
    joined += piece;
  }
  EXPECT_EQ(joined, expected);
  EXPECT_FALSE(reader.error());
}

// Every block read() hands out until the end, joined, and the number of blocks.
std::string blocks(platform::TextReader& reader, std::size_t size, int* count = nullptr) {
  std::string joined;
  std::vector<char> buf(size);
  int n = 0;
  for (std::size_t got; (got = reader.read(buf.data(), size)) > 0; ++n) {
    EXPECT_LE(got, size);
    joined.append(buf.data(), got);
  }
  if (count != nullptr) *count = n;
  return joined;
}

TEST(TextReader, ReadHandsOutTheTextInBlocksUpToTheEndOfFileByte) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;  // CR bytes stay; 0x1A and what follows it go
  };
  const std::vector<Case> cases = {
      {"crlf and nul", "ab\r\ncd\0\r\n"s, "ab\r\ncd\0\r\n"s},
      {"eof byte inside",
       "ab\r\ncd\x1a"
       "ef\n",
       "ab\r\ncd"},
      {"eof byte first",
       "\x1a"
       "ab\n",
       ""},
      {"empty", "", ""},
      {"long", std::string(200000, 'x') + "\x1a" + std::string(10, 'y'), std::string(200000, 'x')},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t max_read : {0, 1, 7, 4096}) {
      SCOPED_TRACE(max_read);
      platform::TextReader memory;
      memory.open_memory(c.bytes, max_read);
      EXPECT_EQ(blocks(memory, 1000), c.text);
      EXPECT_FALSE(memory.error());
    }
    write_file(dir.file("in.txt"), c.bytes);
    platform::TextReader file;
    ASSERT_TRUE(file.open(dir.file("in.txt").c_str()));
    EXPECT_EQ(blocks(file, 65536), c.text);
    EXPECT_FALSE(file.error());
  }
  // A pipe-like source hands out no more than it has at once.
  platform::TextReader memory;
  memory.open_memory("abcdefghij", 3);
  int count = 0;
  EXPECT_EQ(blocks(memory, 100, &count), "abcdefghij");
  EXPECT_EQ(count, 4);
}

TEST(TextReader, ReadOfADirectoryIsAnError) {
  TempDir dir;
  platform::TextReader reader;
  ASSERT_TRUE(reader.open(dir.path().c_str()));
  char buf[64];
  EXPECT_EQ(reader.read(buf, sizeof buf), 0u);
  EXPECT_EQ(reader.error(), EISDIR);
}

TEST(TextReader, ADirectoryOpensButItsReadIsAnErrorNotTheEnd) {
  TempDir dir;
  platform::TextReader reader;
  ASSERT_TRUE(reader.open(dir.path().c_str()));
  char buf[81];
  EXPECT_EQ(reader.gets(buf, sizeof buf), 0);
  EXPECT_TRUE(reader.error());
}

TEST(TextReader, MissingFileDoesNotOpen) {
  TempDir dir;
  platform::TextReader reader;
  EXPECT_FALSE(reader.open(dir.file("missing").c_str()));
  EXPECT_EQ(reader.error(), ENOENT);
}

TEST(TextReader, GivesTheIdentityOfWhatItOpened) {
  TempDir dir;
  const std::string path = dir.file("cap.log");
  write_file(path, "   1 x\r\n");
  platform::TextReader reader;
  ASSERT_TRUE(reader.open(path.c_str()));
  EXPECT_TRUE(reader.identity().is(platform::file_id(path.c_str())));
  write_file(dir.file("other"), "   1 x\r\n");
  EXPECT_FALSE(reader.identity().is(platform::file_id(dir.file("other").c_str())));
  EXPECT_FALSE(platform::file_id(dir.file("missing").c_str()).known);
  reader.open_memory("x");
  EXPECT_FALSE(reader.identity().known);
}

// A capture deleted while its identity is kept cannot pass its inode on to
// a file made after it (the output file), which would then be refused as
// the capture; a pipe read is never held, so that its writer sees the end.
TEST(TextReader, TheIdentityHoldsTheFileItNames) {
  TempDir dir;
  const std::string path = dir.file("cap.log");
  write_file(path, "   1 x\r\n");
  platform::FileId kept;
  {
    platform::TextReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    kept = reader.identity();
  }
  ASSERT_EQ(::unlink(path.c_str()), 0);
  for (int i = 0; i < 20; ++i) {
    const std::string made = dir.file("out" + std::to_string(i) + ".dat");
    write_file(made, "");
    EXPECT_FALSE(kept.is(platform::file_id(made.c_str()))) << made;
  }

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  platform::FileId pipe_kept;
  {
    platform::TextReader reader;
    ASSERT_TRUE(reader.open(("/proc/self/fd/" + std::to_string(fds[0])).c_str()));
    pipe_kept = reader.identity();
    EXPECT_TRUE(pipe_kept.known);
  }
  ::close(fds[0]);
  void (*previous)(int) = ::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(::write(fds[1], "x", 1), -1) << "the pipe has no reader left";
  EXPECT_EQ(errno, EPIPE);
  ::signal(SIGPIPE, previous);
  ::close(fds[1]);
}

// A FIFO as the output file: refused at once when no process reads it
// (the end would otherwise wait forever), written as any file when one
// does.
TEST(TextWriter, AFifoWithoutAReaderIsRefusedAtOnce) {
  TempDir dir;
  const std::string fifo = dir.file("out.dat");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::TextWriter writer;
  std::future<bool> opened =
      std::async(std::launch::async, [&] { return writer.open(fifo.c_str()); });
  if (opened.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    opened.wait();
    ::close(release);
    writer.close();
    FAIL() << "the open waited for a reader";
  }
  EXPECT_FALSE(opened.get());
  EXPECT_EQ(writer.error(), ENXIO);

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  platform::TextWriter with_reader;
  ASSERT_TRUE(with_reader.open(fifo.c_str()));
  EXPECT_TRUE(with_reader.truncate());
  EXPECT_TRUE(with_reader.write("12\n"));
  EXPECT_TRUE(with_reader.close());
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 4);
  EXPECT_STREQ(got, "12\r\n");
  ::close(reader);
}

TEST(TextWriter, WritesCrLfAndNothingAtTheEnd) {
  TempDir dir;
  const std::string path = dir.file("out.dat");
  platform::TextWriter writer;
  ASSERT_TRUE(writer.open(path.c_str()));
  EXPECT_TRUE(writer.is_open());
  EXPECT_TRUE(writer.write("12\n"));
  EXPECT_TRUE(writer.write("9998-9999\n\n"));
  EXPECT_TRUE(writer.write(""));
  EXPECT_TRUE(writer.close());
  EXPECT_FALSE(writer.is_open());
  EXPECT_EQ(read_file(path), "12\r\n9998-9999\r\n\r\n");
}

TEST(TextWriter, OpensAsItIsAndEmptiesInPlace) {
  TempDir dir;
  const std::string path = dir.file("out.dat");
  write_file(path, std::string(5000, 'z'));
  struct stat before, after;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  platform::TextWriter writer;
  ASSERT_TRUE(writer.open(path.c_str()));
  EXPECT_TRUE(writer.identity().is(platform::file_id(path.c_str())));
  EXPECT_EQ(read_file(path), std::string(5000, 'z')) << "opening keeps the contents";
  ASSERT_TRUE(writer.truncate());
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, 0);  // emptied before anything is written
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(writer.write("1\n"));
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(read_file(path), "1\r\n");
  // A device has nothing to empty.
  ASSERT_TRUE(writer.open("/dev/null"));
  EXPECT_TRUE(writer.truncate());
  EXPECT_TRUE(writer.close());
}

TEST(TextWriter, FailuresAreReported) {
  TempDir dir;
  platform::TextWriter writer;
  // Names that cannot be opened for writing.
  const std::vector<std::pair<std::string, int>> unopenable = {
      {dir.file("missing/out.dat"), ENOENT}, {dir.path(), EISDIR}};
  for (const auto& [path, error] : unopenable) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(writer.open(path.c_str()));
    EXPECT_FALSE(writer.is_open());
    EXPECT_EQ(writer.error(), error) << "the reason is kept";
  }
  // A full device: a short file fails at the close, a long one already while writing.
  ASSERT_TRUE(writer.open("/dev/full"));
  EXPECT_EQ(writer.error(), 0);
  EXPECT_TRUE(writer.write("1\n"));
  EXPECT_FALSE(writer.close());
  EXPECT_EQ(writer.error(), ENOSPC);
  ASSERT_TRUE(writer.open("/dev/full"));
  bool failed = false;
  for (int i = 0; i < 100000 && !failed; ++i) failed = !writer.write("1234-1299\n");
  EXPECT_TRUE(failed);
  EXPECT_FALSE(writer.close());
  EXPECT_EQ(writer.error(), ENOSPC);
}

TEST(Dos, FindfirstTestsExistence) {
  TempDir dir;
  write_file(dir.file("there"), "");
  EXPECT_EQ(platform::findfirst(dir.file("there").c_str()), 0);
  EXPECT_EQ(platform::findfirst(dir.path().c_str()), 0);
  EXPECT_EQ(platform::findfirst(dir.file("missing").c_str()), -1);
}

TEST(Dos, ProgramPathIsTheRunningExecutable) {
  const std::string path = platform::program_path();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(std::filesystem::path(path).filename(), "selkora_tests");
}

}  // namespace
