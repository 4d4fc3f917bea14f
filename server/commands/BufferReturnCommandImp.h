// The base of the commands whose result is a block of memory: results [VT_ARRAY | VT_VARIANT
// block], the block's bounds the addresses of its first and last value. GetResultText prints
// the block as a hex dump, each line "<indent><Name> <address>: <value> <value> ...".
#pragma once

#include "GenericCommandFeatureDefImp.h"

#include <string>

namespace CKavrel {

class ATL_NO_VTABLE BufferReturnCommandImp : public GenericCommandFeatureDefImp {
public:
    // The dump; the generic text for results without an element.
    STDMETHODIMP GetResultText(SAFEARRAY* results, LONG lineWidth, LONG indent, BSTR* text) override;
};

// The dump of `block` (a VT_ARRAY | VT_VARIANT value) under `name`; EBufferReturnCommand for
// another variant type.
std::wstring hexDump(const VARIANT& block, const wchar_t* name, unsigned long lineWidth, unsigned long indent);

} // namespace CKavrel
