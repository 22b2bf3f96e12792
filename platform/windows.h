// The platform services the program calls, as one header: the 16-bit Windows
// types, the KERNEL file and memory services, formatted output, and (in
// user.h) the window, dialog and list-box services.
#pragma once
#include "kernel.h"
#include "wsprintf.h"
#include "user.h"
