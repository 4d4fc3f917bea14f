// What every register block of one chip shares: the chip and its register accessor, the
// accessor found once and both registered in the Global Interface Table once. A listing makes
// one for all the blocks of its chip, so that neither the chip's feature search (a call into
// CKavrel.exe) nor the table registrations of two proxies are paid per block.
#pragma once

#include "ControlsApi.h"

#include <CKavrel7Pointers.h>
#include <kcl/GIT_Ptr.h>

namespace KavrelCtrls {

class KAVRELCTRLS_API ChipRegisterAccess {
public:
    // The chip's register accessor is the feature that ("FeatureType", "RegisterAccessor")
    // finds; none without error when it has none. Throws _com_error for a null chip or a failed
    // call.
    explicit ChipRegisterAccess(IKV_ElectronicComponentPtr chip);

    const kcl::GIT_Ptr<IKV_ElectronicComponent>& component() const { return m_component; }
    // Empty when the chip has no register accessor.
    const kcl::GIT_Ptr<IKV_RegisterAccessor>& accessor() const { return m_accessor; }

private:
    kcl::GIT_Ptr<IKV_ElectronicComponent> m_component;
    kcl::GIT_Ptr<IKV_RegisterAccessor> m_accessor;
};

} // namespace KavrelCtrls
