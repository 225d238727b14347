// GNUstep's headers include this libobjc2 header for blocks; Debian has no libobjc2, and its
// blocks runtime (libblocksruntime-dev) declares the same in <Block.h>. Used only by the
// compile check on Linux.
#include <Block.h>
