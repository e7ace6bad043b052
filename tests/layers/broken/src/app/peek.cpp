// The application may use the picker, but not the picker's own pieces.
#include "picker/pick_file.h"
#include "picker/picker_internal.h"
