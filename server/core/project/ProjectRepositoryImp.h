// ProjectRepository: a client's entry to the server's projects. Every repository object works on
// the one process-wide list of open projects; it holds no state of its own.
#pragma once

#include "CKavrel7.h"
#include "CKavrelExe7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "ServerPointers.h"

#include <atlcom.h>

namespace CKavrel {

class ATL_NO_VTABLE ProjectRepositoryImp : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                           public CMultiDispatch<ProjectRepositoryImp, IKV_ProjectRepository>,
                                           public ATL::ISupportErrorInfoImpl<&IID_IKV_ProjectRepository>,
                                           public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(ProjectRepositoryImp)
        COM_INTERFACE_ENTRY(IKV_ProjectRepository)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(ProjectRepositoryImp)
        MULTI_DISPATCH_ENTRY(IKV_ProjectRepository, IID_IKV_ProjectRepository, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    // A new repository object; failures with `creationError` and the creation's HRESULT.
    static IKV_ProjectRepositoryPtr create(const wchar_t* creationError);

    STDMETHODIMP CreateProject(IKV_Project** project) override;
    STDMETHODIMP LoadProject(SAFEARRAY* projectContent, SAFEARRAY* userContent, IKV_Project** project) override;
    STDMETHODIMP GetProject(BSTR instanceUid, IKV_Project** project) override;
    STDMETHODIMP GetProjects(SAFEARRAY** projects) override;
};

} // namespace CKavrel
