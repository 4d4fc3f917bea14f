#pragma once

// The docking kit: bars, dock bars, frames and the control-bar manager.
#include <stingray/AuxData.h>
#include <stingray/ControlBar.h>
#include <stingray/ControlBarInfo.h>
#include <stingray/ControlBarManager.h>
#include <stingray/DockBar.h>
#include <stingray/DockState.h>
#include <stingray/FrameWnd.h>
#include <stingray/SplitterWnd.h>
#include <stingray/TabWnd.h>
#include <stingray/ToolBarInfoEx.h>
