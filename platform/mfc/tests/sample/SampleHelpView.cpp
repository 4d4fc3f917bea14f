/*
 * Sorts navigations into the view's own, which proceed here, and links, which are cancelled and
 * reopened in a new window.
 */
#include "sample/SampleHelpView.h"

namespace sample {

IMPLEMENT_DYNCREATE(SampleHelpView, CHtmlView)

void SampleHelpView::showOwnPage(LPCSTR url)
{
    // Set only during the Navigate2 call, so a BeforeNavigate2 event raised within it is let
    // through.
    m_ownNavigation = true;
    Navigate2(url);
    m_ownNavigation = false;
}

void SampleHelpView::OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR, CByteArray&, LPCSTR, BOOL* pbCancel)
{
    beforeNavigate.emplace_back(lpszURL, nFlags);
    bool blank = _stricmp(lpszURL, "about:blank") == 0;
    if (m_ownNavigation || blank || (nFlags & navOpenInNewWindow))
        return;
    *pbCancel = TRUE;
    // The flag exempts this request from being cancelled again.
    Navigate2(lpszURL, navOpenInNewWindow);
}

void SampleHelpView::OnNavigateError(LPCSTR lpszURL, LPCSTR, DWORD dwError, BOOL* pbCancel)
{
    navigateErrors.emplace_back(lpszURL, dwError);
    *pbCancel = TRUE;
    if (m_ownNavigation)
        Navigate2("about:blank");  // a failed new window leaves the page as it is
}

} // namespace sample
