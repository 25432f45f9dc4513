// Loading the input file: the stages put together, the messages and the
// question at the end, the reference reader, and the steps on the stored
// lines that follow.
#include "src/loader.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "src/block_source.hpp"
#include "src/output.hpp"
#include "src/reading_choice.hpp"
#include "src/store.hpp"
#include "src/utf8_reading.hpp"

namespace selkora {

namespace {

// The block: a capture of 1500 lines fits whole in the first read.
constexpr std::size_t kBlock = std::size_t{1} << 18;
std::size_t block_size = kBlock;

[[noreturn]] void cannot_read(const char* fn_r, int error) {
  end_with_reason("\nERROR: ファイル %s を読み込めません。\n"_sj, fn_r, error);
}

// The messages and the question once the file has been read: `count`
// message lines stored (lmax + 1 when the spare slot was needed).
void finish(int count, int failed, const char* fn_r) {
  // A read error (a directory, an I/O error) would otherwise cut the list short unseen.
  if (failed != 0) cannot_read(fn_r, failed);
  if (count == 0) {
    platform::out_error("１行も読み込めませんでした(;_;)\n"_sj);
    platform::dos_exit(255);
  }
  if (count <= lmax) {
    platform::out_printf("%d行読み込みました。\n"_sj, count);
    readline = static_cast<std::int16_t>(count);
    return;
  }
  platform::out_printf("%d行読み込みました。\n"_sj, static_cast<int>(lmax));
  readline = lmax;
  platform::out_printf("これ以上は読み込めません。処理を続けますか？[Y/N]"_sj);
  const int answer = platform::getch();
  // The answer ends the question's line, so what follows starts on its own.
  platform::out_printf("\n");
  if (platform::ascii_upper(answer) != 'Y') platform::dos_exit(255);
}

// The block source's lines to the readings, each block seen by the
// decision before its lines are read.
void read_lines(BlockSource& source, ReadingChoice& readings) {
  while (source.fill()) {
    readings.see(source.fresh(), source.at_end());
    if (!readings.wants_lines()) {
      if (!readings.checking()) return;
      source.skip();  // only the check still reads
      continue;
    }
    LinePart part;
    while (source.next(&part)) readings.feed(part);
  }
}

// Whether a character begins at byte `at` of a line walked by characters
// from its start (a lead byte and the byte after it make one).
bool character_begins(const char* line, int at) {
  if (std::memchr(line, '\0', static_cast<std::size_t>(at)) != nullptr) {
    // The walk stops at a NUL where a character would begin.
    int k = 0;
    while (k < at && line[k] != '\0')
      k += platform::iskanji(static_cast<unsigned char>(line[k])) ? 2 : 1;
    return k == at;
  }
  // A character begins after a byte that cannot lead one (it ends one or is
  // one); from there the walk pairs the bytes that may lead: one begins at
  // `at` when an even number of them stand right before it.
  int leads = 0;
  for (int k = at - 1; k >= 0 && platform::iskanji(static_cast<unsigned char>(line[k])); --k)
    ++leads;
  return leads % 2 == 0;
}

// Blanks, in the line of a slot as a UTF-8 capture holds it, the character
// whose Shift-JIS form begins at byte `at`: two blanks, as in the slot.
void blank_original(int slot, int at) {
  const std::string_view text = original_lines.line(slot);
  int sjis = 0;
  for (std::size_t i = 0; i < text.size();) {
    const platform::Utf8ToShiftJis::Step one =
        shift_jis_converter().take(text.data() + i, text.size() - i, nullptr, 1);
    if (sjis == at) {
      original_lines.blank(slot, i, one.consumed);
      return;
    }
    sjis += one.cut >= 0 ? 2 : 1;
    i += one.consumed;
  }
}

}  // namespace

std::size_t set_load_block(std::size_t bytes) {
  const std::size_t previous = block_size;
  block_size = std::max<std::size_t>(bytes, 1);
  return previous;
}

void load_file(const char* fn_r) {
  platform::TextReader fp_r;
  if (!fp_r.open(fn_r)) cannot_read(fn_r, fp_r.error());
  loaded_capture = fp_r.identity();
  load_from(fp_r, fn_r, platform::requested_encoding());
}

void load_from(platform::TextReader& fp_r, const char* fn_r, platform::Encoding encoding,
               LoadWork* work) {
  platform::out_printf("\nファイル %s から読み込みます。\n"_sj, fn_r);
  original_lines.clear();
  ReadingChoice readings(encoding);
  BlockSource source(fp_r, block_size);
  read_lines(source, readings);
  const int failed = fp_r.error();
  fp_r.close();
  if (work != nullptr)
    *work = {source.touched(), readings.check_touched(), readings.shift_jis_touched(),
             readings.utf8_touched()};
  // Standard output learns the capture's encoding before the messages about it.
  if (failed != 0) {
    platform::out_encoding(platform::Encoding::kShiftJis);
    cannot_read(fn_r, failed);
  }
  const ReadingChoice::Kept kept = readings.keep();
  platform::out_encoding(kept.utf8 ? platform::Encoding::kUtf8 : platform::Encoding::kShiftJis);
  if (kept.utf8) platform::out_printf("UTF-8 のファイルとして読み込みます。\n"_sj);
  finish(kept.count, 0, fn_r);
}

void load_from_pieces(platform::TextReader& fp_r, const char* fn_r) {
  platform::out_printf("\nファイル %s から読み込みます。\n"_sj, fn_r);
  char tmpline1[256];
  int i = 0;
  while (i <= lmax) {
    int n = fp_r.gets(tmpline1, kInputPiece);
    if (n == 0) break;
    std::int16_t j;
    if (!is_message_line(tmpline1, n, &j)) continue;
    hstrcpy(linebuf[i], tmpline1);
    linenumber[i] = j;
    ++i;
  }
  const int failed = fp_r.error();
  fp_r.close();
  finish(i, failed, fn_r);
}

void normalise_wrap() {
  for (int i = 1; i < readline; ++i) {
    int jump = linenumber[i] - linenumber[i - 1];
    if (jump > 5000) {
      for (int k = 0; k < i; ++k) linenumber[k] = static_cast<std::int16_t>(linenumber[k] + 10000);
      return;
    }
    if (jump < -5000) {
      for (int k = i; k < readline; ++k)
        linenumber[k] = static_cast<std::int16_t>(linenumber[k] + 10000);
      return;
    }
  }
}

void cut_newlines() {
  for (int i = 0; i < readline; ++i) {
    int j = hstrlen(linebuf[i]);
    if (j > 0 && linebuf[i][j - 1] == '\n') linebuf[i][j - 1] = '\0';
  }
}

void edge_guard(std::int16_t win_width) {
  if (win_width < 2 || win_width > kSlotSize - 1) return;
  const int last = win_width - 2;  // the last byte a row shows
  for (int i = 0; i < readline; ++i) {
    char* line = linebuf[i];
    // Only a lead byte there can need the guard: a line that ends before
    // it, or holds another byte there, is left alone. The byte may also be
    // the second of a character that fits.
    if (!platform::iskanji(static_cast<unsigned char>(line[last])) || !character_begins(line, last))
      continue;
    line[last] = ' ';
    line[last + 1] = ' ';
    if (!original_lines.empty()) blank_original(slot_number(line), last);
  }
}

}  // namespace selkora
