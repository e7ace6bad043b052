// The game may not see the full-screen program.
#pragma once

#include "app/app.h"
#include "platform/dos.h"
