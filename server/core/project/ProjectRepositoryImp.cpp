/*
 * Creates, loads and finds projects for COM clients. The repository works on the process-wide
 * ProjectList, so a project made through one repository object is found through another. Lookups
 * run on a counted snapshot of that list, which lets them call projects without holding the list's
 * lock.
 */
#include "ProjectRepositoryImp.h"

#include "ComObjectCreation.h"
#include "ComOperation.h"
#include "ProjectImp.h"
#include "ProjectList.h"
#include "ServerErrors.h"
#include "projectfile/ProjectFileReader.h"

#include <kcl/VariantArray.h>

#include <cwchar>

namespace CKavrel {
namespace {

_bstr_t instanceUidOf(const IKV_ProjectPtr& project)
{
    BSTR uid = nullptr;
    const HRESULT hr = project->get_InstanceUid(&uid);
    if (FAILED(hr))
        _com_issue_errorex(hr, project, IID_IKV_Project);
    return _bstr_t(uid, false);
}

// A null BSTR equals an empty text; the length test keeps its null pointer away from wmemcmp.
bool sameText(const _bstr_t& first, BSTR second)
{
    const unsigned length = second ? SysStringLen(second) : 0;
    return first.length() == length && (length == 0 || std::wmemcmp(first, second, length) == 0);
}

} // namespace

IKV_ProjectRepositoryPtr ProjectRepositoryImp::create(const wchar_t* creationError)
{
    IKV_ProjectRepositoryPtr repository;
    createServerObject<ProjectRepositoryImp>(repository, creationError);
    return repository;
}

STDMETHODIMP ProjectRepositoryImp::CreateProject(IKV_Project** project)
{
    return comOperation(CLSID_ProjectRepository, [&] {
        if (!project)
            throw EProjectRepository(errors::repositoryInvalidParameter);
        IKV_ProjectPtr created = ProjectImp::create();
        // The list takes a reference of its own beside the caller's. It is the "one" in the
        // project's release rule: without weak references the count is 2 here, and the caller's
        // last release leaves 1 and disposes the project.
        ProjectList::add(created);
        *project = created.Detach();
    });
}

STDMETHODIMP ProjectRepositoryImp::LoadProject(SAFEARRAY* projectContent, SAFEARRAY* userContent,
                                               IKV_Project** project)
{
    return comOperation(CLSID_ProjectRepository, [&] {
        if (!project)
            throw EProjectRepository(errors::repositoryInvalidParameter);
        *project = projectfile::loadProject(projectContent, userContent).Detach();
    });
}

STDMETHODIMP ProjectRepositoryImp::GetProject(BSTR instanceUid, IKV_Project** project)
{
    return comOperation(CLSID_ProjectRepository, [&] {
        requireArgument(project);
        // The snapshot keeps each project alive during the search. If a client lets go meanwhile,
        // dropping the snapshot can be the release that disposes the project.
        for (const IKV_ProjectPtr& listed : ProjectList::snapshot())
            if (sameText(instanceUidOf(listed), instanceUid)) {
                *project = IKV_ProjectPtr(listed).Detach();
                return;
            }
        throw EProjectRepository(errors::repositoryProjectNotFound, L"GetProject(%s)", instanceUid ? instanceUid : L"");
    });
}

STDMETHODIMP ProjectRepositoryImp::GetProjects(SAFEARRAY** projects)
{
    return comOperation(CLSID_ProjectRepository, [&] {
        requireArgument(projects);
        const std::vector<IKV_ProjectPtr> listed = ProjectList::snapshot();
        kcl::detail::NewVariantArray array(static_cast<long>(listed.size()));
        VARIANT* element = array.elements();
        for (const IKV_ProjectPtr& project : listed) {
            V_VT(element) = VT_DISPATCH;
            // The copy's count passes to the element, while the snapshot releases its own.
            V_DISPATCH(element) = IKV_ProjectPtr(project).Detach();
            ++element;
        }
        *projects = array.release();
    });
}

} // namespace CKavrel
