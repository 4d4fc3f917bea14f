// CKavrel.exe: the core server, a COM local server for every client of the object model.
#include "CKavrelModule.h"
#include "PluginHost.h"

namespace {

CKavrel::CCKavrel6Module _AtlModule({&CKavrel::startPluginHost, &CKavrel::stopPluginHost});

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int showCommand)
{
    return _AtlModule.WinMain(showCommand);
}
