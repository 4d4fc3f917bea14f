#pragma once

#include <afx/Geometry.h>
#include <vector>

#ifndef RT_TOOLBAR
#define RT_TOOLBAR MAKEINTRESOURCEA(241)
#endif

// A toolbar resource (RT_TOOLBAR, from a TOOLBAR statement): the size of one button image and
// the buttons' command ids in order, 0 for a separator.
class AFX_API CToolBarResource
{
public:
    // From the resource module that holds the name; FALSE when missing or malformed.
    BOOL Load(LPCSTR lpszResourceName);
    BOOL Load(UINT nIDResource) { return Load(MAKEINTRESOURCEA(nIDResource)); }
    // Image width, height, count, then count ids: 16-bit words after a version word 1 (the
    // Microsoft resource compiler), or 32-bit words (windres). A short block is refused.
    BOOL Parse(const void* pData, size_t nSize);

    CSize m_sizeImage;
    std::vector<UINT> m_ids;
};
