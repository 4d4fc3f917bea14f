/*
 * Finds out from a snapshot of the project list whether some project is connected, and posts the
 * matching message to the tray window if one is published.
 */
#include "ConnectionState.h"

#include "ProjectImp.h"
#include "ProjectList.h"
#include "TrayWindowHandle.h"
#include "tray/TrayIconWindow.h"

namespace CKavrel {
namespace {

bool anyProjectConnected()
{
    for (const IKV_ProjectPtr& project : ProjectList::snapshot()) {
        const IKV_Project2Ptr own(project);
        // The cast is unchecked: it relies on listed projects being ProjectImp objects.
        if (own && static_cast<ProjectImp*>(own.GetInterfacePtr())->connectedFlag())
            return true;
    }
    return false;
}

} // namespace

void postConnectionState()
{
    const wchar_t* message = anyProjectConnected() ? kProjectConnectedMessage : kProjectDisconnectedMessage;
    if (const HWND tray = publishedTrayWindow())
        PostMessageW(tray, RegisterWindowMessageW(message), 0, 0);
}

} // namespace CKavrel
