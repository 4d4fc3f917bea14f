#pragma once

#include <stingray/SecApi.h>

#include <vector>

class SECDockState;

// One button of a customisable toolbar as its bar record keeps it: the command id, the
// button's style and the button's own data (a window button's control id, style and size).
struct SEC_API SECBtnInfo
{
    UINT m_nID = 0;
    UINT m_nStyle = 0;
    std::vector<BYTE> m_data;

    bool operator==(const SECBtnInfo&) const = default;
};

// The extended record of a customisable toolbar: its title and buttons, and the binary block
// they are stored as ("SBI1", the count, then per button id, style, data size and data; all
// little-endian 32-bit words).
class SEC_API SECCustomToolBarInfoEx : public CObject
{
    DECLARE_DYNCREATE(SECCustomToolBarInfoEx)
public:
    SECCustomToolBarInfoEx();
    ~SECCustomToolBarInfoEx() override;

    virtual BOOL LoadState(LPCSTR lpszSection, SECDockState* pDockState);
    virtual BOOL SaveState(LPCSTR lpszSection);

    void MakeBinaryBtnInfo(std::vector<BYTE>& block) const;
    // Rebuilds the buttons from a block; a malformed block leaves none and gives FALSE.
    BOOL MakeBtnInfoFromBinary(const BYTE* pData, size_t nSize);

    UINT GetBtnCount() const { return static_cast<UINT>(m_btnInfo.size()); }

    CString m_strBarName;  // the title
    std::vector<SECBtnInfo> m_btnInfo;
};
