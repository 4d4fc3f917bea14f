#pragma once

// The New sheet's File page: the document types of the loaded components in a tree, a file
// name and a folder; OK creates the document, added to the open project when its box is
// checked.
#include <afxwin.h>
#include <afxcmn.h>
#include <afxdlgs.h>

#include "Zcm/CompMgrImp.h"
#include "ztk/auto_ptr.h"

namespace DocKeeper {

class DocumentManager;

class NewFilePage : public CPropertyPage {
public:
    NewFilePage(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager, const ztk::auto_ptr<DocumentManager>& manager,
                bool addToProject);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnApply() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTextChange();
    afx_msg void OnTypeChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    void fillTree();
    ztk::string initialLocation() const;
    void updateOkButton();

    ztk::auto_ptr<Zcm::CompMgrImp> componentManager;
    ztk::auto_ptr<DocumentManager> manager;
    CTreeCtrl types;
    CButton addToProjectBox;
    CString location;
    CString fileName;
    CImageList images;
    bool addToProject;
};

} // namespace DocKeeper
