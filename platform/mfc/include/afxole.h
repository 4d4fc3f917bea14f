#pragma once

// OLE support: streams as files.
#include <afxwin.h>
#include <afx/OleStreamFile.h>
