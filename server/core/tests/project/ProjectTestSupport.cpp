/*
 * Turns the COM results of a project repository into plain C++ values for tests. Lists arrive as a
 * SAFEARRAY of VARIANTs that the receiver must destroy; one template converts them to smart
 * pointers and frees the array, so the list helpers hand out vectors. A failed read shows up in
 * the returned value, as "<failed>" or an empty vector, while a failure to get the repository
 * throws _com_error.
 */
#include "ProjectTestSupport.h"

#include "project/CKavrelAppImp.h"

#include <kcl/VariantArray.h>

#include <memory>

namespace projecttest {
namespace {

template <class Pointer>
std::vector<Pointer> takeObjectArray(SAFEARRAY* array)
{
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> owned(array);
    std::vector<Pointer> objects;
    kcl::detail::VariantArrayReader reader(array);
    // The smart pointer takes its own reference through QueryInterface, so the objects outlive the
    // array, which is destroyed on return.
    for (long i = 0; i < reader.count(); ++i)
        objects.emplace_back(V_DISPATCH(&reader.at(i)));
    return objects;
}

} // namespace

IKV_ProjectRepositoryPtr localRepository()
{
    ATL::CComObject<CKavrel::CKavrelAppImp>* app = nullptr;
    if (FAILED(ATL::CComObject<CKavrel::CKavrelAppImp>::CreateInstance(&app)))
        _com_issue_error(E_OUTOFMEMORY);
    // CreateInstance hands out the object with a reference count of zero; this pointer takes the
    // first reference.
    const IKV_CKavrelPtr holder(app);
    IKV_ProjectRepositoryPtr repository;
    const HRESULT hr = holder->GetRepository(CKavrel::CKavrelAppImp::kVersion, &repository);
    if (FAILED(hr))
        _com_issue_error(hr);
    return repository;
}

std::wstring instanceUidOf(const IKV_ProjectPtr& project)
{
    BSTR uid = nullptr;
    if (FAILED(project->get_InstanceUid(&uid)))
        return L"<failed>";
    // Passing false adopts the BSTR instead of copying it, so it is freed here. A null uid has
    // length 0 and gives an empty string.
    const _bstr_t text(uid, false);
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

std::vector<std::wstring> listedUids(const IKV_ProjectRepositoryPtr& repository)
{
    SAFEARRAY* projects = nullptr;
    if (FAILED(repository->GetProjects(&projects)))
        return {L"<failed>"};
    std::vector<std::wstring> uids;
    for (const IKV_ProjectPtr& project : takeObjectArray<IKV_ProjectPtr>(projects))
        uids.push_back(instanceUidOf(project));
    return uids;
}

std::vector<IKV_ElectronicComponentPtr> componentsOf(const IKV_ProjectPtr& project)
{
    SAFEARRAY* components = nullptr;
    if (FAILED(project->FindElectronicComponents(nullptr, &components)))
        return {};
    return takeObjectArray<IKV_ElectronicComponentPtr>(components);
}

} // namespace projecttest
