// The platform core as one shared library: every object comes from the whole archive, nothing is
// defined here.
#include "win/Types.h"
