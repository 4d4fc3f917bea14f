// One dump dispatcher of the project as a Dump View knows it: the dispatcher, the view's
// listener on it while subscribed, and its names.
#pragma once

#include "CKavrel7Pointers.h"
#include "DumpListener.h"

#include <vector>

#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Dump {

class DispatcherData : public ztk::ref_obj {
public:
    DispatcherData(const IKV_DumpDispatcherPtr& dispatcherIn, const ztk::string& nameIn, const ztk::string& displayNameIn)
        : dispatcher(dispatcherIn), name(nameIn), displayName(displayNameIn)
    {
    }

    IKV_DumpDispatcherPtr dispatcher;
    // Null while not subscribed.
    ATL::CComPtr<DumpListener> listener;
    // The feature's name, " On " and the component's name.
    ztk::string name;
    // The name and " (NN)": NN is the dispatcher's number in the view.
    ztk::string displayName;
};

using DispatcherDataPtr = ztk::auto_ptr<DispatcherData>;
using DispatcherList = std::vector<DispatcherDataPtr>;

} // namespace Dump
