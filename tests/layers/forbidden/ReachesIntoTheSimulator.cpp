// A product source that includes the simulated desktop: the layer check must refuse it.
#include "sim/World.hpp"
