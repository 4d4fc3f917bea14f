#pragma once

// Extension DLLs.
#include <afxwin.h>
#include <afx/ExtensionModule.h>
#include <afx/ToolBarResource.h>
