#pragma once

// Dialogs, property sheets and the common file dialog.
#include <afxwin.h>
#include <afx/PropertySheet.h>
#include <afx/FileDialog.h>
