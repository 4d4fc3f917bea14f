#pragma once

// The New sheet's Project page: the project types in a list (a template, or each of its
// profiles), a name and a folder kept in step with it, an optional project file to import;
// OK makes the folders and creates the project.
#include <afxwin.h>
#include <afxcmn.h>
#include <afxdlgs.h>

#include <vector>

#include "Zcm/CompMgrImp.h"
#include "Zfw/Project.h"
#include "ztk/auto_ptr.h"
#include "ztk/path.h"

namespace DocKeeper {

class DocumentManager;

class NewProjectPage : public CPropertyPage {
public:
    NewProjectPage(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager, const ztk::auto_ptr<DocumentManager>& manager,
                   bool regularOnly);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnApply() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTypeChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnNameChange();
    afx_msg void OnControlChange();
    afx_msg void OnBrowseLocation();
    afx_msg void OnBrowseImport();
    afx_msg void OnRegularOnly();
    DECLARE_MESSAGE_MAP()

private:
    void makeImages();
    void fillList();
    void updateControls();
    // -1 without one.
    int selectionMark() const;
    // The template of the row at the selection mark; null without one.
    Zfw::ProjectTemplate* selectedTemplate() const;
    static ztk::string existingOrCurrent(const ztk::string& stored);

    ztk::auto_ptr<Zcm::CompMgrImp> componentManager;
    ztk::auto_ptr<DocumentManager> manager;
    CListCtrl types;
    int regularOnly;
    CImageList images;
    ztk::string previousName;
    std::vector<ztk::string> profileNames;
};

} // namespace DocKeeper
