#pragma once

#include <stingray/SecApi.h>

// The system colours the kit paints with, read again when they change (WM_SYSCOLORCHANGE).
struct SEC_API SEC_AUX_DATA
{
    SEC_AUX_DATA();
    void UpdateSysColors();

    COLORREF clrBtnFace;
    COLORREF clrBtnShadow;
    COLORREF clrBtnHilite;
    COLORREF clrBtnText;
    COLORREF clrWindowFrame;
    COLORREF clr3DLight;
    COLORREF clr3DDkShadow;
};

SEC_API extern SEC_AUX_DATA secData;
