// selkora: pick lines from a captured message listing.
#include "platform/console.hpp"
#include "src/main.hpp"

int main(int argc, char** argv) { return platform::run_program(selkora::selkora_main, argc, argv); }
