// Our ATL layer, basic part: smart pointers and values, critical sections, thread models and
// the module. The classes live in namespace ATL and are also visible unqualified, so that code
// reads as it does on the platform that ships ATL.
#pragma once

#include "atl/AtlComBSTR.h"
#include "atl/AtlComPtr.h"
#include "atl/AtlComVariant.h"
#include "atl/AtlCriticalSection.h"
#include "atl/AtlException.h"
#include "atl/AtlModule.h"
#include "atl/AtlThreadModel.h"

using namespace ATL;
