// The base of the command classes that are a feature and a command only, each with a resource
// of its own: until a class brings its own connect, Connect answers "Command is not
// implemented" and a join has nothing to pass to (E_POINTER).
#pragma once

#include "CommandImp.h"
#include "features/FeatureImp.h"

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE PlainCommandImp : public FeatureImp, public CommandImp {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    // The resource a join goes to; none before the class connects.
    ATL::CComPtr<IKV_Resource> getInnerResource() { return nullptr; }
};

} // namespace CKavrel
