// "Reset" sends the reset code (0x20, code), or for no code or 255 the default reset sequence:
// 07 00 05 00 59 acknowledged, 07 22 03 sent without a reply, then 500 ms. "RunCode" starts
// code at an address: 0x1D and the low 16 bits when its "WorkingMode" is exactly "16bit", else
// 0x54 and the 32 bits, most significant first. Each request is acknowledged by 0x0C.
#pragma once

#include "CommandClasses.h"

namespace CKavrel {

class ATL_NO_VTABLE ResetImp : public ConstructedCommand<ResetImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

private:
    void resetByDefaultSequence(IKV_Transaction* transaction);
};

class ATL_NO_VTABLE RunCodeImp : public ConstructedCommand<RunCodeImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel
