#pragma once

// The MFC types the tree-list interfaces name. The interfaces pass windows, device contexts,
// fonts and image lists by pointer or reference only.
#include <afxwin.h>

class CWnd;
class CDC;
class CFont;
class CImageList;
