// A module's tests may use its own pieces; those of another module are not theirs.
#include "cli/command_line.h"
#include "forms/forms_internal.h"
