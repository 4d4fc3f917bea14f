#pragma once

#include <afxwin.h>

namespace mfc_internal {

void addPermanent(HWND hWnd, CWnd* pWnd);
void removePermanent(HWND hWnd);
CWnd* findPermanent(HWND hWnd);

} // namespace mfc_internal
