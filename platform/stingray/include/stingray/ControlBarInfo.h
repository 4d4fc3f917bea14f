#pragma once

#include <stingray/SecApi.h>

// A kit bar's place in the dock state: the MFC record and the kit's sizes and styles.
class SEC_API SECControlBarInfo : public CControlBarInfo
{
public:
    SECControlBarInfo();

    CSize m_szDockHorz;
    CSize m_szDockVert;
    CSize m_szFloat;
    float m_fPctWidth;  // share of its dock row
    DWORD m_dwStyle;
    DWORD m_dwExStyle;
};
