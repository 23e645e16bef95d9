#pragma once
// Everything the system's code may call of the platform.
#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/types.h"
#include "platform/user/user.h"
