// "SetBuffer" and "SetDelay" send nothing to the board: they write the owning component's
// "ChipBufferAddress" and "ChipBufferSize", or its "CommandTimeout", which the component's
// board commands read ("%d", so values from 0x80000000 on read as negative numbers).
// "SetDelay"'s "[longDelay]" has no effect, and its result text says it is deprecated.
#pragma once

#include "CommandClasses.h"

namespace CKavrel {

class ATL_NO_VTABLE SetBufferImp : public ConstructedCommand<SetBufferImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

class ATL_NO_VTABLE SetDelayImp : public ConstructedCommand<SetDelayImp, GenericCommandFeatureDefImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

    // "<Name>: Is deprecated. Currently it only applies for FlashErase command.\r\n".
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;
};

} // namespace CKavrel
