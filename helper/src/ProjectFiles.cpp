/*
 * Moves projects between the core server and connection settings files. Loading reads the file's
 * bytes through a COM buffer object, splits them into a project document and an optional user
 * document, and hands both to the repository as byte arrays. Saving takes the reverse path,
 * closing an open connection for as long as the project is being saved. Byte arrays are held by
 * HeldArray so that they are destroyed on every exit, including exceptions. The file dialogs only
 * choose a path; the caller passes it on to load or save.
 */
#include "ProjectFiles.h"

#include "ConnectionSettingsFile.h"
#include "HelperErrors.h"
#include "HelperExceptions.h"

#include <KavrelUtil/ObjectModel.h>
#include <KavrelUtil/Properties.h>
#include <kcl/ByteArray.h>

#include <commdlg.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace CKavrel {
namespace {

constexpr long kRepositoryVersion = 0x06030000;
constexpr long kBinaryFormat = 1;

// Lets unique_ptr release a SAFEARRAY; it is not called for a null pointer, so an empty HeldArray
// is fine for an absent document.
struct ArrayDestroyer {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using HeldArray = std::unique_ptr<SAFEARRAY, ArrayDestroyer>;

// The system's wait cursor until the end of the scope.
class WaitCursor {
public:
    // SetCursor returns the cursor it replaces, which the destructor puts back. Copying is
    // disabled because a copy would restore it a second time.
    WaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

// A null array, such as a user document that was not delivered, yields an empty string.
std::string bytesOf(SAFEARRAY* array)
{
    if (!array)
        return {};
    const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(array);
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

HeldArray arrayOf(const std::string& bytes)
{
    SAFEARRAY* array = kcl::toSafeArray(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    if (!array)
        throw std::runtime_error("out of memory.");
    return HeldArray(array);
}

std::string fileBytes(const std::wstring& path)
{
    CLSID classId;
    IKV_BufferPtr image;
    if (FAILED(CLSIDFromProgID(L"CKavrelHelper7.BufferAccessor", &classId)) ||
        FAILED(image.CreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER)) || !image)
        throw std::runtime_error("Couldn't create project buffer.");
    checkCall(image->LoadAs(_bstr_t(path.c_str()), kBinaryFormat), image, IID_IKV_Buffer);
    SAFEARRAY* data = nullptr;
    checkCall(image->get_Data(&data), image, IID_IKV_Buffer);
    // Owns the array from here on, so it is destroyed even if copying its bytes throws.
    const HeldArray held(data);
    return bytesOf(data);
}

// The standard file dialog's chosen path; false when the user cancelled.
bool runFileDialog(bool save, HWND parent, const wchar_t* folder, const wchar_t* fileName, std::wstring& chosen)
{
    // The dialog expects pairs of label and pattern, each ended by a null, with one more null
    // closing the list; the literal's own terminator supplies that last one.
    static const wchar_t kLoadFilter[] = L"Connection setting File(*.kv7-cfg)\0*.kv7-cfg\0All Files(*.*)\0*.*\0";
    static const wchar_t kSaveFilter[] = L"Connection setting File(*.kv7-cfg)\0*.kv7-cfg\0";
    std::vector<wchar_t> path(MAX_PATH, L'\0');
    // The buffer is zero-filled and at most MAX_PATH - 1 characters are copied, so a longer name
    // is cut but still terminated.
    if (fileName)
        wcsncpy(path.data(), fileName, MAX_PATH - 1);
    wchar_t current[MAX_PATH] = {};
    // A null or empty folder falls back to the current directory; if that cannot be read either,
    // the system picks the folder.
    const wchar_t* initialFolder = folder && *folder ? folder : nullptr;
    if (!initialFolder && GetCurrentDirectoryW(MAX_PATH, current))
        initialFolder = current;
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = parent;
    dialog.lpstrFilter = save ? kSaveFilter : kLoadFilter;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = initialFolder;
    dialog.lpstrTitle = save ? L"Save Connection Configuration" : L"Load Connection Configuration";
    dialog.lpstrDefExt = L"kv7-cfg";
    dialog.Flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)))
        return false;
    chosen = path.data();
    return true;
}

} // namespace

IKV_ProjectRepositoryPtr helperRepository()
{
    return KavrelUtil::GetRepository(kRepositoryVersion);
}

IKV_ProjectPtr loadConnectionSettingsFile(const std::wstring& path)
{
    const WaitCursor wait;
    const ConnectionSettingsContent content = readConnectionSettings(fileBytes(path));
    const HeldArray project = arrayOf(content.project);
    // Without a user document the holder stays empty and LoadProject receives null for it.
    const HeldArray user = content.user ? arrayOf(*content.user) : HeldArray();
    const IKV_ProjectRepositoryPtr repository = helperRepository();
    IKV_ProjectPtr loaded;
    checkCall(repository->LoadProject(project.get(), user.get(), &loaded), repository, IID_IKV_ProjectRepository);
    KavrelUtil::SetProperty(IKV_PropertiesPtr(loaded), L"[nonpersist]LoadedProjectFilePath", path.c_str());
    return loaded;
}

void saveConnectionSettingsFile(HWND parent, IKV_Project* project, const std::wstring& path, bool silent)
{
    if (path.empty())
        throw std::runtime_error("Invalid path.");
    if (!project)
        throw kcl::Exception::invalidParameter();
    VARIANT_BOOL connected = VARIANT_FALSE;
    // The connection state is remembered so that only a project found connected is disconnected
    // and later reconnected.
    checkCall(project->IsConnected(&connected), project, IID_IKV_Project);
    const bool wasConnected = connected == VARIANT_TRUE;
    if (wasConnected) {
        // Asked before anything changes: on cancel the exception leaves the project connected and
        // the file untouched.
        if (!silent &&
            MessageBoxW(parent,
                        L"In order to save the connection settings connection needs to be temporarily closed.                \n"
                        L"Press OK to continue.",
                        L"Temporarily disconnect?", MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
            throw ECKavrelHelper::canceled(L"Saving project was canceled.");
        checkCall(project->Disconnect(), project, IID_IKV_Project);
    }
    const WaitCursor wait;
    SAFEARRAY* projectContent = nullptr;
    SAFEARRAY* userContent = nullptr;
    const HRESULT saved = project->Save(&projectContent, &userContent);
    // Both arrays are taken over before the result is checked, so whatever Save delivered is freed
    // even when it failed.
    const HeldArray heldProject(projectContent);
    const HeldArray heldUser(userContent);
    try {
        checkCall(saved, project, IID_IKV_Project);
    } catch (...) {
        // The project goes back to the state it was found in, whatever the documents did.
        if (wasConnected)
            project->Connect();
        throw;
    }
    if (wasConnected)
        checkCall(project->Connect(), project, IID_IKV_Project);
    // Written last: if Save or the reconnection fails, an existing file at this path keeps its
    // content.
    replaceFileContent(path, connectionSettingsDocument(bytesOf(projectContent), bytesOf(userContent)));
}

// Folder and file name may both be null; the dialog then opens in the current directory with an
// empty name.
std::wstring chooseFileToLoad(HWND parent, const wchar_t* folder, const wchar_t* fileName)
{
    std::wstring chosen;
    if (!runFileDialog(false, parent, folder, fileName, chosen))
        throw ECKavrelHelper::canceled(L"Loading project was canceled.");
    return chosen;
}

std::wstring chooseFileToSave(HWND parent, const wchar_t* folder, const wchar_t* fileName)
{
    std::wstring chosen;
    if (!runFileDialog(true, parent, folder, fileName, chosen))
        throw ECKavrelHelper::canceled(L"Saving project was canceled.");
    return chosen;
}

} // namespace CKavrel
