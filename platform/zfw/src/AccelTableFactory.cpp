/*
 * Collects keyboard accelerators one by one and builds a Win32 accelerator table from them. The
 * collected entries stay, so each later createAcceleratorHandle call builds a separate table;
 * without entries it gives null.
 */
#include "Zfw/AccelTableFactory.h"

namespace Zfw {

AccelTableFactory::AccelTableFactory() = default;

AccelTableFactory::~AccelTableFactory() = default;

void AccelTableFactory::addAccelerator(unsigned char flags, unsigned short key, unsigned short command)
{
    ACCEL accel;
    accel.fVirt = flags;
    accel.key = key;
    accel.cmd = command;
    m_accelerators.push_back(accel);
}

HACCEL AccelTableFactory::createAcceleratorHandle() const
{
    if (m_accelerators.empty())
        return nullptr;
    return CreateAcceleratorTableA(const_cast<ACCEL*>(m_accelerators.data()), static_cast<int>(m_accelerators.size()));
}

} // namespace Zfw
