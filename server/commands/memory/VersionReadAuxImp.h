// "VersionReadAux": the board firmware's version, the major byte at 0x50A and the minor at 0x50B
// of the chip's AUX memory, each polled for up to a second until it is not 0 (the minor one
// every 10 ms). Results: one element holding [major, minor] (VT_UI1); the text
// "Firmware Version: <major>.<minor>\r\n" in lower-case hexadecimal.
#pragma once

#include "CommandClasses.h"

namespace CKavrel {

class ATL_NO_VTABLE VersionReadAuxImp
    : public ConstructedCommand<VersionReadAuxImp, FlashAuxCommandBaseImp, build::once> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;
};

} // namespace CKavrel
