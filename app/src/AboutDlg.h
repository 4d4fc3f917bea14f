// The About box: the program's version in the line the template gives as its format.
#pragma once

#include <afxwin.h>

class AboutDlg : public CDialog {
public:
    AboutDlg();
    ~AboutDlg() override;

    // "Kavrel %d.%d (Build %d.%d.%d.%d)" with major, minor, then all four parts.
    static CString versionLine(const CString& format, unsigned long packedVersion);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Throws ztk::memory_exception ("auto_ptr::operator*") when no component serves interface 309.
    BOOL OnInitDialog() override;

private:
    CStatic version;
};
