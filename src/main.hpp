// The program: start-up, loading, the list screen's key loop and the ends.
#pragma once

#include "platform/console.hpp"
#include "src/options.hpp"

namespace selkora {

// Runs selkora on its command line; returns the exit status (failures end
// the program through platform::dos_exit).
int selkora_main(int argc, char** argv);
// selkora_main with the configuration files given in place of those of
// the program's path and the environment. "--help" and "--version" answer
// with status 0 before anything else.
int selkora_run(int argc, char** argv, const ConfigFiles& config);
// selkora_run with only fn_cfg beside the program and fn_user as the
// per-user file ("" for none).
int selkora_run(int argc, char** argv, const char* fn_cfg, const char* fn_user = "");
// The list screen on the loaded store, its newlines cut: cursor hidden,
// ti_def from the whole screen, the frame drawn when mode_waku is 1, ti_new
// from the list window, the double-byte edge guard for its width, the view
// at the top, the list drawn.
void set_up_screen(const Options& options);
// Sets up the list screen on the loaded store and runs the key loop. Returns
// the status of the orderly end (ESC, Q, RETURN: the pick list file); ends
// the program on Ctrl-C (255) and on a confirmed read-all.
int run_list(const Options& options, platform::TextWriter& fp_w);

}  // namespace selkora
