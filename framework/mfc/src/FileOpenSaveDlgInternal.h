// The CFileDialog behind FileOpenSaveDlg: its buffers, filter texts and the "Open As:" type
// chooser of child template 1001.
#pragma once

#include <afxdlgs.h>

#include <string>
#include <vector>

#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

class FileOpenSaveDlgInternal : public CFileDialog {
public:
    FileOpenSaveDlgInternal(BOOL openDialog, unsigned long flags, CWnd* parent);

    // Texts must be shorter than their buffers (512, 512, 128 characters); longer ones throw.
    void SetInitialDir(const ztk::string& folder);
    void SetInitialFileAndPath(const ztk::string& path);
    void SetTitle(const ztk::string& text);
    void SetDefaultExtension(const ztk::string& extension) { defaultExtension = extension; }
    void AddType(const ztk::string& type, bool preset);
    // "description|pattern"; empty texts and ones held already (ignoring case) are ignored.
    void AddFilterText(const ztk::string& text);

    ztk::string GetResultType() const { return static_cast<LPCSTR>(resultType); }
    CString GetPresetType() const { return presetType; }
    const std::vector<CString>& GetTypes() const { return types; }
    ztk::string GetFilterText(unsigned long index) const;
    unsigned long GetErrorCode() const { return errorCode; }
    std::vector<ztk::string> GetSelectedPaths() const;
    ztk::string GetSelectionFolder() const;

    INT_PTR DoModal() override;

protected:
    BOOL OnInitDialog() override;
    void OnInitDone() override;
    afx_msg void OnTypeChosen();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void placeChooser();

    unsigned long flags;
    CString resultType;
    CString presetType;
    std::vector<CString> types;
    std::vector<char> fileBuffer;
    char initialDir[512];
    char titleBuffer[128];
    ztk::string defaultExtension;
    std::vector<CString> filterTexts;
    std::string filterBuffer;
    unsigned long errorCode;
};

} // namespace Mfc
} // namespace Zfw
