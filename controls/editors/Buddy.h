#pragma once

#include "ControlsApi.h"

namespace KavrelCtrls {

// Told by the bit strip when the user changes a bit; false makes the strip undo the change.
class KAVRELCTRLS_API Buddy {
public:
    virtual ~Buddy() = default;
    virtual bool onValueChanged(unsigned long value, unsigned long userData) = 0;
};

} // namespace KavrelCtrls
