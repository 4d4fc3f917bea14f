/*
 * Lets the user pick a folder in the shell's browser and keeps the choice for the getters. doModal
 * fills the stored path, or empties it on cancel, so it has to run before getPath or
 * getPathRelativeTo. The newer dialog style is requested just when the caller wants it and the
 * shell's utility library is recent enough.
 */
#include "Zfw/Mfc/SelectFolderDlg.h"

#include <afxwin.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "Resource.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace Zfw {
namespace Mfc {

namespace {

// The shell's lightweight utility library, loaded from the system folder only for the
// version query.
DWORD shellUtilityVersion()
{
    char folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    // The 13 characters are the backslash, the 11 of the file name and the terminator. If the
    // buffer is too small, the call returns the size it needs, which this test rejects too.
    if (length == 0 || length >= MAX_PATH - 13)
        return 0;
    std::string file = std::string(folder) + "\\Shlwapi.dll";
    // The full path keeps a library of the same name in another folder from being loaded.
    HMODULE module = LoadLibraryExA(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return 0;
    DWORD version = 0;
    auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(module, "DllGetVersion"));
    DLLVERSIONINFO info = {};
    // The size must be filled in before the call, because the library uses it to tell which
    // structure it was given.
    info.cbSize = sizeof info;
    if (getVersion && SUCCEEDED(getVersion(&info)))
        version = (info.dwMajorVersion << 16) | info.dwMinorVersion;
    FreeLibrary(module);
    return version;
}

// The selection can be set only once the browser window exists, hence the wait for
// BFFM_INITIALIZED. TRUE says that data is a path string and not an item list. The string belongs
// to the dialog object, which outlives the modal call.
int CALLBACK selectInitialFolder(HWND window, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED)
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

// Owns the item list the shell returned and frees it on every way out of doModal. Copying is
// disabled because two owners would free the list twice.
class ItemList {
public:
    explicit ItemList(PIDLIST_ABSOLUTE list) : list(list) {}
    ~ItemList() { CoTaskMemFree(list); }
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    PIDLIST_ABSOLUTE get() const { return list; }

private:
    PIDLIST_ABSOLUTE list;
};

} // namespace

SelectFolderDlg::SelectFolderDlg(const ztk::string& initialFolder, const ztk::string& title, HWND owner, bool newStyle)
    : chosenPath(new ztk::path(ztk::path::no_folder)), initialFolder(initialFolder), title(title), owner(owner),
      newStyle(newStyle)
{
}

SelectFolderDlg::SelectFolderDlg(const SelectFolderDlg& other) = default;
SelectFolderDlg& SelectFolderDlg::operator=(const SelectFolderDlg& other) = default;
SelectFolderDlg::~SelectFolderDlg() = default;

int SelectFolderDlg::doModal()
{
    // The default title is loaded once and stored, so later calls find it set.
    if (title.size() == 0) {
        ResSwitcher resources;
        CString text;
        text.LoadString(IDS_SELECT_DIRECTORY);
        title = static_cast<LPCSTR>(text);
    }
    UINT flags = BIF_EDITBOX;
    // The version holds the major number in the upper 16 bits, so 0x50000 is 5.0; a failed query
    // gives 0 and keeps the old style.
    if (newStyle && shellUtilityVersion() >= 0x50000)
        flags |= BIF_NEWDIALOGSTYLE;

    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.lpszTitle = title.c_str();
    info.ulFlags = flags;
    info.lpfn = selectInitialFolder;
    info.lParam = reinterpret_cast<LPARAM>(initialFolder.c_str());
    ItemList chosen(SHBrowseForFolderA(&info));
    if (!chosen.get()) {
        *chosenPath = "";
        return IDCANCEL;
    }
    char folder[MAX_PATH] = {};
    // Virtual folders have no file system path. They leave the path empty, yet the result is still
    // IDOK, so callers should check the path as well.
    if (!SHGetPathFromIDListA(chosen.get(), folder))
        folder[0] = '\0';
    *chosenPath = folder;
    return IDOK;
}

ztk::auto_ptr<ztk::path> SelectFolderDlg::getPath()
{
    chosenPath->add_back_slash();
    return chosenPath;
}

// Both ends are treated as directories. When no relative path can be formed, the result is empty.
ztk::auto_ptr<ztk::path> SelectFolderDlg::getPathRelativeTo(const ztk::path& baseFolder)
{
    ztk::auto_ptr<ztk::path> target = getPath();
    ztk::auto_ptr<ztk::path> relative(new ztk::path(ztk::path::no_folder));
    if (!relative->relative_path_to(baseFolder.c_str(), ztk::path::attr_directory, target->c_str(),
                                    ztk::path::attr_directory))
        *relative = "";
    return relative;
}

} // namespace Mfc
} // namespace Zfw
