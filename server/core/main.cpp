// CKavrel.exe: the core server, a COM local server for every client of the object model.
#include "AccessCreationStrings.h"
#include "CKavrelModule.h"
#include "CommandCreationStrings.h"
#include "MessengerCreationStrings.h"
#include "PluginHost.h"

#include <vector>

namespace {

// The keys of the server's parts beside the object model's own.
const std::vector<CKavrel::CreationString>& programCreationStrings()
{
    static const std::vector<CKavrel::CreationString> keys = [] {
        std::vector<CKavrel::CreationString> all;
        for (const auto part : {CKavrel::messengerCreationStrings(), CKavrel::accessCreationStrings(),
                                 CKavrel::commandCreationStrings()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return keys;
}

void startServerParts() noexcept
{
    CKavrel::setProgramCreationStrings(programCreationStrings());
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
