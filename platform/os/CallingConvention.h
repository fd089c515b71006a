// The calling convention and visibility of a library's flat C exports. Standard-call on 32-bit
// x86, where callers declare the functions that way (the callee pops its arguments); every other
// target has one convention, and the attribute is not needed there.
#pragma once

#if defined(__i386__)
#define PLATFORM_STDCALL __attribute__((__stdcall__))
#else
#define PLATFORM_STDCALL
#endif

// A Windows DLL names its exports in a module-definition file; ELF needs the symbol visible.
#if defined(_WIN32)
#define PLATFORM_EXPORT
#else
#define PLATFORM_EXPORT __attribute__((visibility("default")))
#endif
