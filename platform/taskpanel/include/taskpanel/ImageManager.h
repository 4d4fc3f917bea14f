#pragma once

#include <afxwin.h>

#include <taskpanel/TaskPanelExport.h>

#include <vector>

enum XTPImageState
{
    xtpImageNormal = 0,
    xtpImageDisabled = 1,
    xtpImageHot = 2,
    xtpImageChecked = 3,
    xtpImagePressed = 4,
};

// The panel's icons by id. It keeps copies, so shared icons may be handed in.
class KV_XTP_API CXTPImageManager
{
public:
    CXTPImageManager();
    ~CXTPImageManager();
    CXTPImageManager(const CXTPImageManager&) = delete;
    CXTPImageManager& operator=(const CXTPImageManager&) = delete;

    // Keeps a copy of the icon under the id for that size and state, replacing one kept there;
    // a size of 0x0 stands for the icon's own size. FALSE for a null or unusable icon.
    BOOL SetIcon(HICON hIcon, UINT nIDCommand, CSize szIcon = CSize(0, 0), XTPImageState imageState = xtpImageNormal);
    // The icon of the id and state whose width is nearest to nWidth; null when there is none.
    HICON GetIcon(UINT nIDCommand, int nWidth = 16, XTPImageState imageState = xtpImageNormal) const;
    int GetCount() const { return static_cast<int>(m_icons.size()); }
    void RemoveAll();

private:
    struct Entry
    {
        UINT id;
        CSize size;
        XTPImageState state;
        HICON icon;
    };
    std::vector<Entry> m_icons;
};
