/*
 * Shows a text and a progress bar on a page of the wizard frame. The position is kept in the
 * object, so it can be set before the page exists: the bar gets it at once while the page is
 * current, otherwise when the page is next built. Polling for a button takes the frame's last
 * button and clears it, so one press is reported once.
 */
#include "ProgressDlgImp.h"

#include "resource.h"

#include <algorithm>

HRESULT CProgressDlg::FinalConstruct()
{
    HRESULT hr = attachFrame();
    if (SUCCEEDED(hr))
        m_pFrame->ResetLastButton();
    return hr;
}

STDMETHODIMP CProgressDlg::ShowProgressBar()
{
    return guardedCall([&] {
        build();
        return S_OK;
    });
}

STDMETHODIMP CProgressDlg::get_CurrentProgress(long* pVal)
{
    return guardedCall([&] { return answer(pVal, m_nCurrentProgress); });
}

STDMETHODIMP CProgressDlg::put_CurrentProgress(long newVal)
{
    return guardedCall([&] {
        // Values outside the bar's range are pulled in, so 150 is stored as 100 and -5 as 0.
        m_nCurrentProgress = std::clamp(newVal, 0L, 100L);
        if (isPageCurrent())
        {
            pageItem(IDC_PROGRESS)->SendMessage(PBM_SETPOS, m_nCurrentProgress, 0);
            m_pFrame->CurrentPage()->Invalidate();
        }
        return S_OK;
    });
}

int CProgressDlg::staticTextId() const { return IDC_PROGRESS_TEXT; }

void CProgressDlg::build()
{
    // A current page whose bar already stands at the stored position needs no rebuilding.
    if (isPageCurrent() && pageItem(IDC_PROGRESS)->SendMessage(PBM_GETPOS, 0, 0) == m_nCurrentProgress)
        return;
    beginBuild();
    if (!m_pFrame->ShowPage(IDD_PROGRESS_PAGE))
    {
        // This exit skips endBuild, so redraw is switched on here.
        m_pFrame->SetRedraw(TRUE);
        return;
    }
    takePageId();
    pageItem(IDC_PROGRESS_TEXT)->SetWindowText(m_strStaticText);
    CWnd* bar = pageItem(IDC_PROGRESS);
    // The range goes first because the control limits a position to the range it has at that
    // moment.
    bar->SendMessage(PBM_SETRANGE32, 0, 100);
    bar->SendMessage(PBM_SETSTEP, 1, 0);
    bar->SendMessage(PBM_SETPOS, m_nCurrentProgress, 0);
    endBuild();
}

HRESULT CProgressDlg::show()
{
    if (isPageCurrent())
        build();
    m_pFrame->ShowWindow(SW_SHOW);
    return S_OK;
}

// Returns at once with whatever button the frame holds; it doesn't wait for a press.
long CProgressDlg::userResponse()
{
    if (!isPageCurrent())
        build();
    m_nLastButtonInput = m_pFrame->GetLastButton();
    m_pFrame->ResetLastButton();
    return m_nLastButtonInput;
}
