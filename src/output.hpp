// The ends of a run that write the output file: the pick list of the marked
// lines, the read-all range list and its confirmation in the list screen.
#pragma once

#include "platform/console.hpp"

namespace selkora {

// The capture as it was loaded: the output file is never written over it.
extern platform::FileId loaded_capture;

// Ends the run (status 255) saying that the input and the output file are
// one file.
[[noreturn]] void same_file_end();
// Ends the run (status 255) with the ERROR message `format` naming `name`;
// the reason the system gave for `error` (none for 0) follows on standard
// error.
[[noreturn]] void end_with_reason(const char* format, const char* name, int error);

// qsort comparison of two 16-bit message numbers: *a - *b.
int sort_function(const void* a, const void* b);
// Writes every loaded number as ranges to standard output and to fn_w
// (opened through fp_w), then ends the program: status 0, or 255 with the
// write error when the file cannot be opened, written or closed, and 255
// by same_file_end() when fn_w is loaded_capture (both files untouched).
[[noreturn]] void allmode(platform::TextWriter& fp_w, const char* fn_w);
// Echoes the marked lines (those of a UTF-8 capture as the capture holds
// them), writes their numbers sorted to fn_w and returns the status 0;
// ends the program with 255 and the write error when the file cannot be
// opened, written or closed, and by same_file_end() before the echo when
// fn_w is loaded_capture (both files untouched).
int picklist(platform::TextWriter& fp_w, const char* fn_w);
// Asks in the list screen whether to end as read-all; on Y gives the screen
// back and calls allmode, on any other key redraws the list and returns.
void call_allmode(platform::TextWriter& fp_w, const char* fn_w);

}  // namespace selkora
