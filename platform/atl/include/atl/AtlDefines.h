// Platform headers and the few portability macros that every part of the ATL layer uses.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

// g++ has no novtable: the abstract bases simply keep their vtables.
#ifndef ATL_NO_VTABLE
#define ATL_NO_VTABLE
#endif

// Creation always holds a temporary reference around FinalConstruct; the declaration that asks
// for it elsewhere is accepted and changes nothing.
#ifndef DECLARE_PROTECT_FINAL_CONSTRUCT
#define DECLARE_PROTECT_FINAL_CONSTRUCT()
#endif
