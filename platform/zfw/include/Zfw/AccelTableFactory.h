#pragma once

#include <windows.h>

#include <vector>

#include "Zfw/ZfwExport.h"

namespace Zfw {

// Collects accelerators and makes a Win32 accelerator table of them.
class ZFW_API AccelTableFactory {
public:
    AccelTableFactory();
    ~AccelTableFactory();

    // flags as in ACCEL (FVIRTKEY, FSHIFT, FCONTROL, FALT); key a virtual key or character.
    void addAccelerator(unsigned char flags, unsigned short key, unsigned short command);
    // A new table the caller destroys (DestroyAcceleratorTable); null without accelerators or
    // when the system refuses.
    HACCEL createAcceleratorHandle() const;

private:
    std::vector<ACCEL> m_accelerators;
};

} // namespace Zfw
