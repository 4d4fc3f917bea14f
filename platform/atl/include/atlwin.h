// Our ATL layer, windows: CWindow, message maps, CWindowImpl and CDialogImpl.
#pragma once

#include "atlbase.h"

#include "atl/AtlWindow.h"
