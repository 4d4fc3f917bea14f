#pragma once

// The docking kit: bars, dock bars, frames, the control-bar manager, toolbars, the menu bar,
// the status bar, the workbook frame, tab windows, splitters and the customisation sheet.
#include <stingray/AuxData.h>
#include <stingray/BtnGroup.h>
#include <stingray/ControlBar.h>
#include <stingray/ControlBarInfo.h>
#include <stingray/ControlBarManager.h>
#include <stingray/CustomToolBar.h>
#include <stingray/DockBar.h>
#include <stingray/DockState.h>
#include <stingray/FrameWnd.h>
#include <stingray/MenuBar.h>
#include <stingray/SplitterWnd.h>
#include <stingray/StatusBar.h>
#include <stingray/TBMenuBtn.h>
#include <stingray/TabWnd.h>
#include <stingray/ToolBarButtons.h>
#include <stingray/ToolBarInfoEx.h>
#include <stingray/ToolBarManager.h>
#include <stingray/ToolBarSheet.h>
#include <stingray/Workbook.h>
