#pragma once

// Everything a user of the component manager needs.
#include "Zcm/CompMgrImp.h"
#include "Zcm/Exception.h"
#include "Zcm/Interface.h"
#include "Zcm/Interfaces.h"
#include "Zcm/Version.h"
