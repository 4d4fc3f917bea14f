#pragma once

// OLE support: streams as files; data objects, data sources and drag and drop; the GUI
// thread's message filter.
#include <afxwin.h>
#include <afx/OleStreamFile.h>
#include <afx/OleDragDrop.h>
#include <afx/OleMessageFilter.h>
