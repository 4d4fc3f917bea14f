#pragma once

// Common controls and image lists: thin wrappers over comctl32 and the rich-edit library.
#include <afxwin.h>
#include <afx/ImageList.h>
#include <afx/CommonControls.h>
