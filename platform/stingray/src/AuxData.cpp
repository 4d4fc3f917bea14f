/*
 * Holds the system's button and 3D frame colours in the global secData, filled at construction;
 * UpdateSysColors must run again after a system colour change.
 */
#include <stingray/AuxData.h>

SEC_AUX_DATA secData;

SEC_AUX_DATA::SEC_AUX_DATA() { UpdateSysColors(); }

void SEC_AUX_DATA::UpdateSysColors()
{
    clrBtnFace = ::GetSysColor(COLOR_BTNFACE);
    clrBtnShadow = ::GetSysColor(COLOR_BTNSHADOW);
    clrBtnHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    clrBtnText = ::GetSysColor(COLOR_BTNTEXT);
    clrWindowFrame = ::GetSysColor(COLOR_WINDOWFRAME);
    clr3DLight = ::GetSysColor(COLOR_3DLIGHT);
    clr3DDkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
}
