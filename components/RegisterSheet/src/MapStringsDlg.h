// The chip mapping dialog (6016): a grid of the document's chip names, each mapped to one of
// the project's chips, to none, or to "Do not import". The grid takes the place of the
// placeholder control 6005.
#pragma once

#include <afxwin.h>

#include "MapStringsCtrl.h"

#include <memory>
#include <string>
#include <vector>

namespace RegisterDocument {

class MapStringsDlg : public CDialog {
public:
    MapStringsDlg(const CString& title, const std::string& nameHeading, const std::string& mappedHeading,
                  CWnd* parent = nullptr);
    ~MapStringsDlg() override;

    void setEntries(const std::vector<std::string>& choices, const std::vector<std::string>& names)
    {
        m_control->setEntries(choices, names);
    }
    void getMappings(std::vector<std::string>& mappings) const { m_control->getMappings(mappings); }
    MapStringsCtrl& control() { return *m_control; }

protected:
    BOOL OnInitDialog() override;

private:
    struct Releaser {
        void operator()(MapStringsCtrl* control) const { control->release(); }
    };

    std::unique_ptr<MapStringsCtrl, Releaser> m_control;
    CString m_title;
};

} // namespace RegisterDocument
