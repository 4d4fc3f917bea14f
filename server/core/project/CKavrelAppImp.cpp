/*
 * Reports the server's version and hands out repository objects to clients whose required version
 * lies in the served range.
 */
#include "CKavrelAppImp.h"

#include "ComOperation.h"
#include "ProjectRepositoryImp.h"
#include "ServerErrors.h"

namespace CKavrel {

STDMETHODIMP CKavrelAppImp::get_Version(LONG* version)
{
    return comOperation(CLSID_CKavrelApp, [&] {
        if (!version)
            throw ECKVApp(errors::appNullArgument);
        *version = m_version;
    });
}

STDMETHODIMP CKavrelAppImp::GetRepository(LONG requiredVersion, IKV_ProjectRepository** repository)
{
    return comOperation(CLSID_CKavrelApp, [&] {
        if (!repository)
            throw ECKVApp(errors::appNullArgument);
        // With one byte per part, the most significant first, comparing the numbers compares the
        // versions: 6.3 to 7.4 pass, both ends included.
        if (requiredVersion > m_version || requiredVersion < kOldestServedVersion)
            throw ECKVApp(errors::appIncompatibleVersion);
        *repository = ProjectRepositoryImp::create(L"Could not create the repository object").Detach();
    });
}

} // namespace CKavrel
