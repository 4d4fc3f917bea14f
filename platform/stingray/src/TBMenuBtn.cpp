/*
 * Sets up a menu bar button from four data values: its title, its submenu and the mnemonic taken
 * from the title.
 */
#include <stingray/TBMenuBtn.h>

#include <cctype>

IMPLEMENT_BUTTON(SECTBMenuBtn)

SECTBMenuBtn::SECTBMenuBtn() : m_menuData{0, 0, 0, 0}, m_cAccel(0) {}

void SECTBMenuBtn::Init(SECCustomToolBar* pToolBar, const UINT_PTR* pData)
{
    m_pToolBar = pToolBar;
    if (pData)
    {
        for (int i = 0; i < 4; ++i)
            m_menuData[i] = pData[i];
        m_strText = pData[2] ? reinterpret_cast<LPCSTR>(pData[2]) : "";
        m_menuData[2] = 0;  // the title is kept as text, not as the caller's pointer
        // Only a button on a menu bar gets a submenu, found by using the second value as its
        // position.
        if (auto* menuBar = dynamic_cast<SECMenuBar*>(pToolBar); menuBar && menuBar->GetMenu())
            m_hSubMenu = ::GetSubMenu(menuBar->GetMenu(), static_cast<int>(m_menuData[1]));
    }
    SetAccelerator();
    AdjustSize();
}

void SECTBMenuBtn::SetAccelerator() { m_cAccel = GetMnemonic(); }
