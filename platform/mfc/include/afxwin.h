#pragma once

// Command targets and message maps, user-interface updates, module state, application,
// windows, GDI, menus and the standard controls; frames, views, control bars and docking.
#include <afx.h>
#include <afxres.h>
#include <afx/ModuleState.h>
#include <afx/CmdTarget.h>
#include <afx/CmdUI.h>
#include <afx/Wnd.h>
#include <afx/WndMessageMap.h>
#include <afx/WinApp.h>
#include <afx/Gdi.h>
#include <afx/Menu.h>
#include <afx/Controls.h>
#include <afx/Dialog.h>
#include <afx/DataExchange.h>
#include <afx/Frame.h>
#include <afx/View.h>
#include <afx/Print.h>
#include <afx/ControlBar.h>
