// The Windows SDK's scalar types and calling convention of COM.
#pragma once

#include <objbase.h>

#include "platform/com/HResult.h"
