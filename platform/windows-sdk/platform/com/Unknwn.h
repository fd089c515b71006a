// The Windows SDK's IUnknown and IClassFactory.
#pragma once

#include <unknwn.h>

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
