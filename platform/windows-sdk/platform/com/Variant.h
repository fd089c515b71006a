// The Windows SDK's VARIANT and DISPPARAMS, and oleaut32's helpers for them.
#pragma once

#include <oaidl.h>
#include <oleauto.h>

#include "platform/com/ComTypes.h"
