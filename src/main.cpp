// The program: start-up in its fixed order, loading, and the read-all end.
#include "src/main.hpp"

#include <string>

#include "platform/console.hpp"
#include "src/loader.hpp"
#include "src/options.hpp"
#include "src/output.hpp"
#include "src/store.hpp"

namespace selkora {

int selkora_main(int argc, char** argv) {
  std::string self = platform::program_path();
  if (self.empty() && argc > 0) self = argv[0];
  return selkora_run(argc, argv, config_file_name(self).c_str());
}

int selkora_run(int argc, char** argv, const char* fn_cfg) {
  Options options;
  clear_marks();
  platform::normvideo();
  platform::out_puts("Selkora 2.0");
  read_config(options, fn_cfg);
  read_command_line(options, argc, argv);
  lmax = capacity(options);
  report_modes(options);
  allocate_lines();

  load_file(options.fn_r.c_str());
  normalise_wrap();
  platform::TextWriter fp_w;  // opened only by the output step
  if (options.mode_all == 1) allmode(fp_w, options.fn_w.c_str());
  cut_newlines();
  return 0;
}

}  // namespace selkora
