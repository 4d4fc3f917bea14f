#pragma once

// The File Associations page (the start-up sheet's and the Options dialog's): a three-column
// tree-list of the manager's associations with a check box per row, and whether they are
// verified at start. OK or Apply writes the states the user chose.
#include <afxwin.h>
#include <afxcmn.h>
#include <afxdlgs.h>

#include "FileExtensionManager.h"
#include "zfw/ctrl/TreeCtrl.h"
#include "ztk/smart_ptr.h"

namespace DocKeeper {
namespace FileAssociationManager {

class FileExtensionManagerPage;

// The tree-list's controller: one row per association, image i for row i.
class FileAssociationsList : public Zfw::Ctrl::TreeCtrlControllerCmd {
public:
    // Reads the associations again and takes their icons.
    FileAssociationsList(FileExtensionManagerPage& page, const ztk::auto_ptr<FileExtensionManager>& manager);
    ~FileAssociationsList() override;

    // The control at rect of the page; false when it cannot be made.
    bool createControl(const CRect& rect);

    void onGetHeaderColumns(std::list<ztk::auto_ptr<Zfw::Ctrl::ColumnHdr>>& columns) override;
    void onGetMainEntryParameters(Zfw::Ctrl::Object row, Zfw::Ctrl::EntryQueryFlag query,
                                  Zfw::Ctrl::MainEntryParameters& params) override;
    void onGetMainSubitemParameters(Zfw::Ctrl::Object row, unsigned long column, Zfw::Ctrl::SubitemQueryFlag query,
                                    Zfw::Ctrl::MainSubitemParameters& params) override;
    void onCheckBoxClicked(Zfw::Ctrl::Object row) override;

private:
    // The row's place in the manager's list; -1 when it is none of them.
    int positionOf(const Zfw::Ctrl::Object& row) const;

    FileExtensionManagerPage& page;
    ztk::auto_ptr<FileExtensionManager> manager;
    CImageList images;
};

class FileExtensionManagerPage : public CPropertyPage {
public:
    explicit FileExtensionManagerPage(const ztk::auto_ptr<FileExtensionManager>& manager);
    ~FileExtensionManagerPage() override;

    BOOL OnInitDialog() override;
    // Writes the associations; a registry error is shown. The sheet closes either way.
    BOOL OnApply() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnVerifyClicked();
    DECLARE_MESSAGE_MAP()

private:
    ztk::auto_ptr<FileExtensionManager> manager;
    ztk::smart_ptr<FileAssociationsList> list;
    CButton placeholder;
    int checkAtStart;
};

// The sheet of the start-up check: "Settings" with the one page.
class FileExtensionManagerSheet : public CPropertySheet {
public:
    FileExtensionManagerSheet(const ztk::auto_ptr<FileExtensionManager>& manager, CWnd* parent);

private:
    FileExtensionManagerPage page;
};

} // namespace FileAssociationManager
} // namespace DocKeeper
