// The console's one way to the core server: the project repository of a new application object
// of "CKavrel7.CKavrelApp" (each call makes one; the one running server serves them all).
#pragma once

#include "CKavrel7Pointers.h"

namespace Console {

// The lowest interface version the console understands.
inline constexpr long kRepositoryVersion = 0x06030000;

// Empty when the class is unknown or its object cannot be made, run or asked for IKV_CKavrel;
// the server's refusal of the version is raised as _com_error with its error information.
IKV_ProjectRepositoryPtr getCoreRepository();

} // namespace Console
