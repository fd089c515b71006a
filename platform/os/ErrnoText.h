// Why a system call failed, in words for the player (Spanish), from its error number.
#pragma once

#include <string>

namespace platform {

// A short Spanish description of `error` (an errno value), such as "no queda espacio en el disco";
// numbers without a description of their own say so with the system's text in brackets.
std::string DescribeErrno(int error);

}  // namespace platform
