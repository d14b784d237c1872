// Compiled in a layer's view of the source tree by the layers tests: the
// compiler's header is there for the language layer and above, and missing
// below it.
#include "compiler/Compiler.h"

int main() { return 0; }
