// The ends of a run that write the output file: the pick list of the marked
// lines, the read-all range list, and the read-all question of the A key.
//
// Coordinates: the question box is placed in list-window coordinates.
#include "src/output.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "src/screen.hpp"
#include "src/store.hpp"

namespace selkora {

namespace {

constexpr int kBoxWidth = 53;
constexpr int kBoxHeight = 3;
constexpr const char* kAllmodeBox[kBoxHeight] = {
    "┌───────────────────────────────────────────────────┐"_sj,
    "│全部読むことにして終了します。よろしいですか？[Y/N]│"_sj,
    "└───────────────────────────────────────────────────┘"_sj,
};

// The file is given up on at the first failed write or close: the tool that
// reads it must not take a short list for the whole one.
[[noreturn]] void write_error(platform::TextWriter& fp_w, const char* fn_w) {
  const int error = fp_w.error();
  fp_w.close();
  end_with_reason("\nERROR: ファイル %s に書き込めません。\n"_sj, fn_w, error);
}

// Sorts the numbers ascending and takes the wrap's 10000 off again.
void sort_and_denormalise(std::int16_t* numbers, int count) {
  std::qsort(numbers, static_cast<std::size_t>(count), sizeof numbers[0], sort_function);
  for (int i = 0; i < count; ++i)
    if (numbers[i] >= 10000) numbers[i] = static_cast<std::int16_t>(numbers[i] - 10000);
}

// The output name may have been made a link to the capture since the
// start (from the shell of the H key): told from what it names now.
void refuse_capture(const char* fn_w) {
  if (platform::file_id(fn_w).is(loaded_capture)) same_file_end();
}

// Opened as it is, told from the capture once more, and only then emptied.
void open_output(platform::TextWriter& fp_w, const char* fn_w) {
  if (!fp_w.open(fn_w)) write_error(fp_w, fn_w);
  if (fp_w.identity().is(loaded_capture)) {
    fp_w.close();
    same_file_end();
  }
  if (!fp_w.truncate()) write_error(fp_w, fn_w);
  platform::out_printf("\nファイル %s に出力します。\n"_sj, fn_w);
}

void write_record(platform::TextWriter& fp_w, const char* fn_w, const char* record) {
  std::string line = record;
  line += '\n';
  if (!fp_w.write(line)) write_error(fp_w, fn_w);
}

int list_size() { return readline < 0 ? 0 : readline > kMaxLines ? kMaxLines : readline; }

}  // namespace

platform::FileId loaded_capture;

void same_file_end() {
  platform::out_error("\nERROR: 入力ファイルと出力ファイルが同じです。\n"_sj);
  platform::dos_exit(255);
}

void end_with_reason(const char* format, const char* name, int error) {
  platform::out_error(format, name);
  platform::out_reason(name, error);
  platform::dos_exit(255);
}

int sort_function(const void* a, const void* b) {
  return static_cast<std::int16_t>(*static_cast<const std::int16_t*>(a) -
                                   *static_cast<const std::int16_t*>(b));
}

void allmode(platform::TextWriter& fp_w, const char* fn_w) {
  std::int16_t pickednum[kMaxLines];
  const int count = list_size();
  std::memcpy(pickednum, linenumber, sizeof pickednum[0] * static_cast<std::size_t>(count));
  sort_and_denormalise(pickednum, count);
  open_output(fp_w, fn_w);
  char tmpline1[81];
  char tmpline2[81];
  for (int i = 0; i < count; ++i) {
    // A range takes the following values above its first one and below it + 100.
    const int k = i;
    std::snprintf(tmpline1, sizeof tmpline1, "%d", pickednum[k]);
    while (i < count - 1 && pickednum[i + 1] < pickednum[k] + 100 &&
           pickednum[i + 1] > pickednum[k])
      ++i;
    if (i > k) {
      std::snprintf(tmpline2, sizeof tmpline2, "%d", pickednum[i]);
      std::strcat(tmpline1, "-");
      std::strcat(tmpline1, tmpline2);
    }
    platform::out_puts(tmpline1);
    write_record(fp_w, fn_w, tmpline1);
  }
  if (!fp_w.close()) write_error(fp_w, fn_w);
  platform::dos_exit(0);
}

int picklist(platform::TextWriter& fp_w, const char* fn_w) {
  std::int16_t pickednum[kMaxLines];
  int count = 0;
  refuse_capture(fn_w);
  for (int i = 0; i < list_size(); ++i) {
    if (linestatus[i] != 1) continue;
    pickednum[count++] = linenumber[i];
    // A UTF-8 capture's line goes out in its own bytes.
    if (original_lines.empty())
      platform::out_puts(linebuf[i]);
    else
      platform::out_puts_utf8(original_lines.line(slot_number(linebuf[i])));
  }
  sort_and_denormalise(pickednum, count);
  open_output(fp_w, fn_w);
  for (int i = 0; i < count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", pickednum[i]);
    write_record(fp_w, fn_w, number);
  }
  if (!fp_w.close()) write_error(fp_w, fn_w);
  return 0;
}

void call_allmode(platform::TextWriter& fp_w, const char* fn_w) {
  draw_box(centred_box(kBoxWidth, kBoxHeight), kAllmodeBox);
  if (platform::ascii_upper(platform::getch()) == 'Y') {
    leave_list(CursorAfter::kShown);
    allmode(fp_w, fn_w);
  }
  disp();
}

}  // namespace selkora
