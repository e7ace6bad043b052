// Only platform/ talks to the host.
#include <unistd.h>

#include <string>

#include "screen/screen.h"
