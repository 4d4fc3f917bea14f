#pragma once

// The entry point every component module exports under its plain name; include this in the
// module's source that defines it.
#include "Zcm/CompMgrImp.h"
#include "Zcm/Interface.h"

// The module keeps the manager reference for its later interface requests and returns a new
// counted class factory.
extern "C" __declspec(dllexport) ztk::auto_ptr<Zcm::ClassFactory>
CreateComponentInstance(ztk::auto_ptr<Zcm::CompMgrImp> componentManager);

namespace Zcm {
typedef ztk::auto_ptr<ClassFactory> (*CreateComponentInstanceProc)(ztk::auto_ptr<CompMgrImp>);
} // namespace Zcm
