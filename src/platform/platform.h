#pragma once
// Everything the system's code may call of the platform: the frame and the program include
// this header and no other of platform/.
#include "platform/dos/dos.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/types.h"
#include "platform/user/resources.h"
#include "platform/user/user.h"
