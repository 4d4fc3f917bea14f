// The shared state of the script dialog objects.
#include "PageDialog.h"

#include "resource.h"

namespace {

// The wizard buttons by index: 0 Back, 1 Next, 2 Cancel.
constexpr int kButtonIds[3] = {IDC_WIZ_BACK, IDC_WIZ_NEXT, IDC_WIZ_CANCEL};

} // namespace

PageDialogState::PageDialogState(bool backEnabled, bool nextEnabled, bool cancelEnabled)
    : m_buttonEnabled{backEnabled, nextEnabled, cancelEnabled}
{
}

HRESULT PageDialogState::attachFrame()
{
    return guardedCall([&] {
        m_pFrame = CMainFrame::GetSharedFrame();
        return S_OK;
    });
}

bool PageDialogState::isPageCurrent() const
{
    CDialog* page = m_pFrame->CurrentPage();
    // An id of 0 means this object has not built a page yet. Ids are handed out upwards from 487,
    // so if this object's page got 487 and another build then took 488, the comparison fails and
    // this object's puts are only stored.
    return page && page->GetSafeHwnd() && m_nPageId != 0 && page->GetDlgCtrlID() == m_nPageId;
}

// Does not check for a missing page, so call it only after isPageCurrent has returned true.
CWnd* PageDialogState::pageItem(int id) const { return m_pFrame->CurrentPage()->GetDlgItem(id); }

void PageDialogState::setStaticText(const CString& text, int controlId)
{
    // Stored before the check, so a text put while another page is shown is there for the next
    // build.
    m_strStaticText = text;
    if (!isPageCurrent())
        return;
    pageItem(controlId)->SetWindowText(text);
    m_pFrame->CurrentPage()->Invalidate();
    m_pFrame->Invalidate();
}

void PageDialogState::setDlgCaption(const CString& caption)
{
    m_strDlgCaption = caption;
    if (isPageCurrent())
        m_pFrame->SetWindowText(caption);
}

void PageDialogState::setBitmapFile(const CString& fileName)
{
    m_strBMPFilename = fileName;
    // Unlike the texts and buttons, the picture changes at once, whichever page is current.
    m_pFrame->SetBitmap(false, fileName);
}

void PageDialogState::setButtonProperties(int id, BSTR caption, long enabled)
{
    // Other ids name no button: nothing to change.
    if (id < 0 || id > 2)
        return;
    // A null caption keeps the old one, so a script can switch a button on or off without renaming
    // it; the enabled state is set either way.
    if (caption)
        m_buttonCaption[id] = fromBstr(caption);
    m_buttonEnabled[id] = enabled != 0;
    if (isPageCurrent())
        applyButton(id);
}

void PageDialogState::applyButton(int id)
{
    CWnd* button = m_pFrame->GetDlgItem(kButtonIds[id]);
    button->SetWindowText(m_buttonCaption[id]);
    button->EnableWindow(m_buttonEnabled[id]);
}

void PageDialogState::beginBuild() { m_pFrame->SetRedraw(FALSE); }

void PageDialogState::takePageId()
{
    // Needs the new page to be current already. A fresh id for each build also ends the match with
    // any page built earlier.
    m_nPageId = m_pFrame->NextPageId();
    m_pFrame->CurrentPage()->SetDlgCtrlID(m_nPageId);
}

void PageDialogState::endBuild()
{
    // The buttons are shared by all pages, so each build must write all three again over what the
    // previous page left.
    for (int id = 0; id < 3; ++id)
        applyButton(id);
    m_pFrame->SetWindowText(m_strDlgCaption);
    m_pFrame->SetRedraw(TRUE);
    // The built-in picture is loaded only if none was ever set; a picture chosen earlier stays
    // across pages.
    if (!m_pFrame->IsBitmapSet())
    {
        m_pFrame->SetBitmap(true, CString());
        m_pFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE);
    }
    m_pFrame->CurrentPage()->Invalidate();
    m_pFrame->Invalidate();
}
