#pragma once

#include <windows.h>

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/path.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// The shell's folder browser, started at a given folder; the choice as a path, optionally
// relative to a base folder. Copies share the chosen path.
class ZFWMFC_API SelectFolderDlg {
public:
    // An empty title means "Please select a directory:".
    SelectFolderDlg(const ztk::string& initialFolder, const ztk::string& title, HWND owner, bool newStyle);
    SelectFolderDlg(const SelectFolderDlg& other);
    SelectFolderDlg& operator=(const SelectFolderDlg& other);
    ~SelectFolderDlg();

    // 1 (IDOK) when the user chose a folder, 2 (IDCANCEL) otherwise (the path is then empty).
    virtual int doModal();
    // The chosen path with one trailing backslash (added in place).
    virtual ztk::auto_ptr<ztk::path> getPath();
    // A new path from the base folder to the chosen one; empty when there is none.
    virtual ztk::auto_ptr<ztk::path> getPathRelativeTo(const ztk::path& baseFolder);

private:
    ztk::auto_ptr<ztk::path> chosenPath;
    ztk::string initialFolder;
    ztk::string title;
    HWND owner;
    bool newStyle;
};

} // namespace Mfc
} // namespace Zfw
