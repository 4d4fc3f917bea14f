/*
 * Exchanges the form's port box and check box with members, filling them at the first update and
 * reading them back on Apply.
 */
#include "SampleFormView.h"

namespace sample {

IMPLEMENT_DYNCREATE(SampleFormView, CFormView)

BEGIN_MESSAGE_MAP(SampleFormView, CFormView)
    ON_EN_CHANGE(IDC_SAMPLE_FORM_PORT, OnPortChange)
    ON_BN_CLICKED(IDC_SAMPLE_FORM_APPLY, OnApply)
    ON_COMMAND(ID_SAMPLE_FORM_REFRESH, OnRefresh)
END_MESSAGE_MAP()

void SampleFormView::OnInitialUpdate()
{
    ++initialUpdates;
    CFormView::OnInitialUpdate();
}

void SampleFormView::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_SAMPLE_FORM_PORT, port);
    DDX_Check(pDX, IDC_SAMPLE_FORM_VERBOSE, verbose);
}

void SampleFormView::OnPortChange() { ++portChanges; }

void SampleFormView::OnApply()
{
    ++applies;
    // Typing only raises portChanges; port and verbose take the controls' contents here.
    UpdateData(TRUE);
}

void SampleFormView::OnRefresh() { ++refreshes; }

} // namespace sample
