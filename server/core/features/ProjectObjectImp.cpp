/*
 * Keeps an object's link to its project and fills the object from a database object. Every change
 * of the link goes through setProject, which pairs the weak reference registration with the stored
 * pointer. Loading reads two arrays of pairs and passes each pair to SetProperty.
 */
#include "ProjectObjectImp.h"

#include "ComOperation.h"
#include "properties/PropertyArrays.h"

namespace CKavrel {
namespace {

using PairsGetter = HRESULT (STDMETHODCALLTYPE IKV_DatabaseObject::*)(SAFEARRAY**);

// Asks the database object for an array of name/value pairs and stores them.
void storeEachPair(IKV_DatabaseObject* source, PairsGetter get, IKV_Properties* self)
{
    SAFEARRAY* pairs = nullptr;
    const HRESULT hr = (source->*get)(&pairs);
    if (FAILED(hr))
        _com_issue_errorex(hr, source, IID_IKV_DatabaseObject);
    if (!pairs)
        _com_issue_error(E_INVALIDARG);
    _variant_t owned; // destroys the array
    V_VT(&owned) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&owned) = pairs;
    // The first refused pair ends the loop by an exception; pairs stored before it stay stored.
    forEachPair(pairs, [&](const _bstr_t& name, const _bstr_t& value) {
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
        // Detach hands the temporary pointer's reference to the caller, who must release it;
        // without a project the result is null.
        requireArgument(project);
        *project = IKV_ProjectPtr(m_project).Detach();
    });
}

void ProjectObjectImp::setProject(IKV_Project* project)
{
    HRESULT hr = S_OK;
    // The old project is deregistered while m_project still holds it. If that fails, the exception
    // leaves the old link in place.
    if (m_project && FAILED(hr = m_project->RemoveWeakReference()))
        _com_issue_errorex(hr, m_project, IID_IKV_Project);
    m_project = project;
    if (m_project && FAILED(hr = m_project->AddWeakReference()))
        _com_issue_errorex(hr, m_project, IID_IKV_Project);
}

void ProjectObjectImp::loadFromDatabaseObject(IKV_DatabaseObject* databaseObject, IKV_Properties* self)
{
    requireArgument(databaseObject);
    storeEachPair(databaseObject, &IKV_DatabaseObject::GetProperties, self);
    storeEachPair(databaseObject, &IKV_DatabaseObject::GetReferences, self);
}

} // namespace CKavrel
