// The program: start-up, loading, the list screen's key loop and the ends.
#pragma once

namespace selkora {

// Runs selkora on its command line; returns the exit status (failures end
// the program through platform::dos_exit).
int selkora_main(int argc, char** argv);
// selkora_main with the configuration file fn_cfg in place of the one beside
// the program.
int selkora_run(int argc, char** argv, const char* fn_cfg);

}  // namespace selkora
