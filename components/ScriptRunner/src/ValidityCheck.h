// A database script's validity function, run on a worker thread of its own (a single-threaded
// apartment) under a time limit, so that a script that hangs cannot hold the task panel.
#pragma once

#include <comdef.h>

#include "CKavrel7Pointers.h"

namespace ScriptRunner {

enum class Validity {
    // ScriptIsValidScript returned the Boolean True.
    Offered,
    // It returned anything else, or failed.
    Hidden,
    // It did not end within the limit; its worker is left to end on its own, cut off from the
    // component.
    TimedOut,
};

Validity checkValidity(const _bstr_t& source, IKV_ElectronicComponent* component, unsigned long limitMs);

} // namespace ScriptRunner
