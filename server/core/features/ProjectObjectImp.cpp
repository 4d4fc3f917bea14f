#include "ProjectObjectImp.h"

#include "ComOperation.h"
#include "LateBound.h"
#include "properties/PropertyArrays.h"

namespace CKavrel {
namespace {

void storeEachPair(const _variant_t& pairs, IKV_Properties* self)
{
    if (V_VT(&pairs) != (VT_ARRAY | VT_VARIANT))
        _com_issue_error(E_INVALIDARG);
    forEachPair(V_ARRAY(&pairs), [&](const _bstr_t& name, const _bstr_t& value) {
        const HRESULT hr = self->SetProperty(name, value);
        if (FAILED(hr))
            _com_issue_errorex(hr, self, IID_IKV_Properties);
    });
}

} // namespace

STDMETHODIMP ProjectObjectImp::putref_Project(IKV_Project* project)
{
    return comOperation(IID_IKV_ProjectObject, [&] { setProject(project); });
}

STDMETHODIMP ProjectObjectImp::get_Project(IKV_Project** project)
{
    return comOperation(IID_IKV_ProjectObject, [&] {
        requireArgument(project);
        *project = IKV_ProjectPtr(m_project).Detach();
    });
}

void ProjectObjectImp::setProject(IKV_Project* project)
{
    if (m_project)
        invokeByName(m_project, L"RemoveWeakReference", IID_IKV_Project);
    m_project = project;
    if (m_project)
        invokeByName(m_project, L"AddWeakReference", IID_IKV_Project);
}

void ProjectObjectImp::loadFromDatabaseObject(IKV_DatabaseObject* databaseObject, IKV_Properties* self)
{
    requireArgument(databaseObject);
    storeEachPair(invokeByName(databaseObject, L"GetProperties", IID_IKV_DatabaseObject), self);
    storeEachPair(invokeByName(databaseObject, L"GetReferences", IID_IKV_DatabaseObject), self);
}

} // namespace CKavrel
