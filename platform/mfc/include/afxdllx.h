#pragma once

// Extension DLL entry: a DllMain calls AfxInitExtensionModule and makes a CDynLinkLibrary at
// process attach, and AfxTermExtensionModule at process detach.
#include <afxext.h>
