// CKavrel.exe: the core server, a COM local server for every client of the object model.
#include "CKavrelModule.h"
#include "MessengerCreationStrings.h"
#include "PluginHost.h"

namespace {

void startServerParts() noexcept
{
    CKavrel::setProgramCreationStrings(CKavrel::messengerCreationStrings());
    CKavrel::startPluginHost();
}

void stopServerParts() noexcept
{
    CKavrel::stopPluginHost();
    CKavrel::setProgramCreationStrings({});
}

CKavrel::CCKavrel6Module _AtlModule({&startServerParts, &stopServerParts});

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int showCommand)
{
    return _AtlModule.WinMain(showCommand);
}
