// The Info dialog: a read-only listing of every project of the server (see InfoText.h).
#pragma once

#include "ObjectModelView.h"
#include "TrayResources.h"

#include <atlwin.h>

namespace CKavrel {

class InfoDlg : public ATL::CDialogImpl<InfoDlg> {
public:
    enum { IDD = IDD_INFO };

    explicit InfoDlg(std::function<std::unique_ptr<info::ObjectModelView>()> objectModel)
        : m_objectModel(std::move(objectModel))
    {
    }

    BEGIN_MSG_MAP(InfoDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(IDOK, OnOK)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    // Only OK closes the dialog, with IDOK.
    LRESULT OnOK(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&) { return 0; }

    std::function<std::unique_ptr<info::ObjectModelView>()> m_objectModel;
};

} // namespace CKavrel
