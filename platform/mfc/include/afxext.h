#pragma once

// Extension DLLs.
#include <afxwin.h>
#include <afx/ExtensionModule.h>
