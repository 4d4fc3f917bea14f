#pragma once

// The docking kit: bars, dock bars, frames, the control-bar manager and the toolbars.
#include <stingray/AuxData.h>
#include <stingray/ControlBar.h>
#include <stingray/ControlBarInfo.h>
#include <stingray/ControlBarManager.h>
#include <stingray/CustomToolBar.h>
#include <stingray/DockBar.h>
#include <stingray/DockState.h>
#include <stingray/FrameWnd.h>
#include <stingray/ToolBarButtons.h>
#include <stingray/ToolBarInfoEx.h>
#include <stingray/ToolBarManager.h>
