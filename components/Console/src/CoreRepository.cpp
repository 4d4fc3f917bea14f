#include "CoreRepository.h"

#include <ole2.h>

#include "FrameCommon/Event.h"

namespace Console {

IKV_ProjectRepositoryPtr getCoreRepository()
{
    CLSID classId;
    if (FAILED(CLSIDFromProgID(L"CKavrel7.CKavrelApp", &classId)))
        return nullptr;
    // A local server only: the console talks to the core of this machine, never to one that a
    // registry entry points elsewhere.
    IUnknown* created = nullptr;
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&created))))
        return nullptr;
    const FrameCommon::UnknownPtr object(created, false);
    if (FAILED(OleRun(object)))
        return nullptr;
    IKV_CKavrelPtr application;
    if (FAILED(object->QueryInterface(IID_IKV_CKavrel, reinterpret_cast<void**>(&application))) || !application)
        return nullptr;
    IKV_ProjectRepositoryPtr repository;
    const HRESULT hr = application->GetRepository(kRepositoryVersion, &repository);
    if (FAILED(hr))
        _com_issue_errorex(hr, application, IID_IKV_CKavrel);
    return repository;
}

} // namespace Console
