// Which plug-in failures mean that the connection itself is gone (the board or the network closed
// it), as opposed to one transfer failing on a link that still stands.
#pragma once

#include <string>

namespace CKavrel {

// True for the plug-ins whose statuses above 2000 are 2000 plus a Windows system error.
bool reportsSystemErrors(const std::wstring& pluginName);

// True for a status of such a plug-in whose system error says the connection was closed, reset
// or lost.
bool isLinkClosedStatus(int status);

} // namespace CKavrel
