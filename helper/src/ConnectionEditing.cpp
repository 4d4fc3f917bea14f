/*
 * Runs the dialog modally and turns the way it ended into a project or an exception. The data is
 * built first, so a failure there raises before a window appears.
 */
#include "ConnectionEditing.h"

#include "CommonControls.h"
#include "ConnectionSettingsDlg.h"
#include "HelperExceptions.h"

namespace CKavrel {

IKV_ProjectPtr editConnection(HWND parent, IKV_Project* project, IUnknown* filter)
{
    ConnectionSettingsDlg dialog;
    dialog.buildData(project, filter);
    ensureCommonControls();
    const INT_PTR ended = dialog.DoModal(parent);
    if (ended == IDABORT)
        throw kcl::Exception(_bstr_t(dialog.lastError().c_str()), dialog.lastErrorCode());
    if (ended != IDOK)
        throw ECKavrelHelper::canceled(L"ConnectionSettings was canceled.");
    return dialog.result();
}

} // namespace CKavrel
