// The platform services the program calls, as one header: the 16-bit Windows
// types, the KERNEL file and memory services, formatted output, and (in
// user.h) the window, dialog and list-box services.
#pragma once
#include "platform/kernel/kernel.h"
#include "platform/kernel/wsprintf.h"
#include "platform/window/user.h"
