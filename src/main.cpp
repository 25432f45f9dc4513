#include "src/main.hpp"

namespace selkora {

int selkora_main(int, char**) { return 0; }

}  // namespace selkora
