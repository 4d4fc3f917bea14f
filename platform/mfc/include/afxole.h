#pragma once

// OLE support: streams as files; data objects, data sources and drag and drop.
#include <afxwin.h>
#include <afx/OleStreamFile.h>
#include <afx/OleDragDrop.h>
