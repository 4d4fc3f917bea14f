/*
 * Implements the ProjectSettings COM object as a thin layer over the project file, connection
 * editing and chip verification functions. Each method wraps its work in settingsCall(), directly
 * or through another method, so that C++ exceptions end up as HRESULTs and do not cross the COM
 * boundary. Inside, output pointers are checked first, BSTRs become wstrings, and results are
 * handed to the caller by Detach() or as a new BSTR. The one state kept between calls is the
 * message of the latest chip verification.
 */
#include "ProjectSettingsImp.h"

#include "ChipVerification.h"
#include "ConnectionEditing.h"
#include "HelperErrors.h"
#include "HelperExceptions.h"
#include "ProjectFiles.h"

namespace CKavrel {
namespace {

// Throws, so it must be called inside the settingsCall() body, where the exception can still
// become an HRESULT.
template <class T>
void requireResult(T* result)
{
    if (!result)
        throw kcl::Exception(L"Invalid pointer.", E_POINTER);
}

// COM treats a null BSTR as an empty string; SysStringLen keeps any embedded nulls.
std::wstring textOf(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// Window handles cross the interface as 32-bit long values; LongToHandle sign-extends them to
// pointer size on 64-bit Windows.
HWND windowOf(long handle)
{
    return static_cast<HWND>(LongToHandle(handle));
}

// The string passes to the caller, who frees it with SysFreeString.
BSTR newText(const std::wstring& text)
{
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!copy)
        throw std::runtime_error("out of memory.");
    return copy;
}

template <class Body>
HRESULT settingsCall(REFIID iid, Body&& body) noexcept
{
    return helperCall(CLSID_ProjectSettings, iid, std::forward<Body>(body));
}

} // namespace

STDMETHODIMP CProjectSettings::CreateProject(long, IKV_Project** project)
{
    return settingsCall(IID_IProjectSettings, [&] {
        requireResult(project);
        const IKV_ProjectRepositoryPtr repository = helperRepository();
        IKV_ProjectPtr created;
        checkCall(repository->CreateProject(&created), repository, IID_IKV_ProjectRepository);
        *project = created.Detach();
    });
}

STDMETHODIMP CProjectSettings::EditConnection(long parentWindow, IKV_Project* project, IKV_Project** edited)
{
    return editConnectionCall(IID_IProjectSettings, parentWindow, project, nullptr, edited);
}

STDMETHODIMP CProjectSettings::EditConnection2(long parentWindow, IKV_Project* project, IUnknown* filter, IKV_Project** edited)
{
    return editConnectionCall(IID_IProjectSettings2, parentWindow, project, filter, edited);
}

// Shared by both EditConnection versions; iid names the interface the error is reported for.
HRESULT CProjectSettings::editConnectionCall(REFIID iid, long parentWindow, IKV_Project* project, IUnknown* filter,
                                             IKV_Project** edited)
{
    if (edited)
        *edited = nullptr;
    // Declared outside the body so that a successful call without a project can be told apart
    // afterwards and answered with a plain E_FAIL.
    IKV_ProjectPtr result;
    const HRESULT hr = settingsCall(iid, [&] {
        requireResult(edited);
        result = editConnection(windowOf(parentWindow), project, filter);
    });
    if (FAILED(hr))
        return hr;
    // OK without a project: a failure without text.
    if (!result)
        return E_FAIL;
    *edited = result.Detach();
    return S_OK;
}

STDMETHODIMP CProjectSettings::LoadConnectionSettings(long, BSTR path, IKV_Project** project)
{
    return settingsCall(IID_IProjectSettings, [&] {
        requireResult(project);
        *project = loadConnectionSettingsFile(textOf(path)).Detach();
    });
}

STDMETHODIMP CProjectSettings::SaveConnectionSettings(long parentWindow, IKV_Project* project, BSTR path, VARIANT_BOOL silent)
{
    return settingsCall(IID_IProjectSettings, [&] {
        saveConnectionSettingsFile(windowOf(parentWindow), project, textOf(path), silent != VARIANT_FALSE);
    });
}

STDMETHODIMP CProjectSettings::LoadConnectionSettingsDialog(long parentWindow, IKV_Project** project)
{
    // Null folder and file name make the dialog start in the current directory with no name filled
    // in.
    return LoadConnectionSettingsEx(parentWindow, nullptr, nullptr, project);
}

STDMETHODIMP CProjectSettings::SaveConnectionSettingsDialog(long parentWindow, IKV_Project* project, VARIANT_BOOL silent,
                                                            BSTR* path)
{
    return SaveConnectionSettingsEx(parentWindow, nullptr, nullptr, project, silent, path);
}

STDMETHODIMP CProjectSettings::VerifyChip(IKV_ElectronicComponent* component, IKV_Project* project, long* result)
{
    return settingsCall(IID_IProjectSettings3, [&] {
        requireResult(result);
        // Message and result are reset first, so if verifyChip() throws, the caller finds -1 and
        // no text from an earlier verification.
        m_lastMessage.clear();
        *result = -1;
        const VerificationOutcome outcome = verifyChip(component, project);
        m_lastMessage = outcome.message;
        *result = outcome.result;
    });
}

STDMETHODIMP CProjectSettings::get_LastMessage(BSTR* message)
{
    return settingsCall(IID_IProjectSettings, [&] {
        requireResult(message);
        *message = newText(m_lastMessage);
    });
}

STDMETHODIMP CProjectSettings::LoadConnectionSettingsEx(long parentWindow, BSTR folder, BSTR fileName, IKV_Project** project)
{
    // Cleared before the body runs, so a cancelled dialog or a failed load leaves null in the
    // output.
    if (project)
        *project = nullptr;
    return settingsCall(IID_IProjectSettings, [&] {
        requireResult(project);
        const std::wstring path = chooseFileToLoad(windowOf(parentWindow), folder, fileName);
        *project = loadConnectionSettingsFile(path).Detach();
    });
}

STDMETHODIMP CProjectSettings::SaveConnectionSettingsEx(long parentWindow, BSTR folder, BSTR fileName, IKV_Project* project,
                                                        VARIANT_BOOL silent, BSTR* path)
{
    return settingsCall(IID_IProjectSettings, [&] {
        // Checked before the dialog opens, so the user is not asked for a path that could not be
        // returned.
        requireResult(path);
        const std::wstring chosen = chooseFileToSave(windowOf(parentWindow), folder, fileName);
        saveConnectionSettingsFile(windowOf(parentWindow), project, chosen, silent != VARIANT_FALSE);
        *path = newText(chosen);
    });
}

} // namespace CKavrel
