#pragma once

#include <stingray/MenuBar.h>

// A toolbar button that drops a popup menu. Its four data words: a flag word, the popup's index
// in the toolbar's menu, its title (a char pointer, copied) and a word the owner keeps. The
// accelerator letter comes from the title's & mnemonic.
class SEC_API SECTBMenuBtn : public SECMenuBtn
{
    DECLARE_BUTTON(SECTBMenuBtn)
public:
    SECTBMenuBtn();
    void Init(SECCustomToolBar* pToolBar, const UINT_PTR* pData) override;
    // The title's mnemonic, upper case, 0 when none.
    virtual void SetAccelerator();

    UINT_PTR m_menuData[4];
    char m_cAccel;
};
