#pragma once

// The HTML view and its navigator.
#include <afxwin.h>
#include <afx/HtmlView.h>
