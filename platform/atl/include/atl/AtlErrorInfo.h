// ISupportErrorInfo for a class's own list of interfaces: S_OK for those, S_FALSE for any other.
//   public ISupportErrorInfoImpl<&IID_IThing, &IID_IThing2>
#pragma once

#include "atl/AtlDefines.h"

namespace ATL {

template <const IID*... piids>
class ATL_NO_VTABLE ISupportErrorInfoImpl : public ISupportErrorInfo {
public:
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID iid) override { return ((iid == *piids) || ...) ? S_OK : S_FALSE; }
};

} // namespace ATL
