// Our ATL layer, COM objects: roots, interface maps, creation and aggregation, class objects,
// IDispatch from a type library, ISupportErrorInfo, and the exe and dll modules.
#pragma once

#include "atlbase.h"

#include "atl/AtlClassFactory.h"
#include "atl/AtlCoClass.h"
#include "atl/AtlDispatch.h"
#include "atl/AtlDllModule.h"
#include "atl/AtlErrorInfo.h"
#include "atl/AtlExeModule.h"
#include "atl/AtlInterfaceMap.h"
#include "atl/AtlObject.h"
#include "atl/AtlObjectMap.h"
#include "atl/AtlObjectRoot.h"
#include "atl/AtlRegistrar.h"
