// The Windows SDK's IDispatch and ITypeInfo.
#pragma once

#include <oaidl.h>

#include "platform/com/Unknwn.h"
#include "platform/com/Variant.h"
