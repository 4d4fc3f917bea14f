#pragma once

// Command targets and message maps, user-interface updates, module state, application.
#include <afx.h>
#include <afxres.h>
#include <afx/ModuleState.h>
#include <afx/CmdTarget.h>
#include <afx/CmdUI.h>
#include <afx/WinApp.h>
