/*
 * Lets the user tick columns in a list and keeps the ticks in m_candidates. The constructor sorts
 * that copy once, and from then on a row's index in the list is also its index in m_candidates.
 * OnInitDialog fills the list in this order and OnItemChanged writes ticks back by index, so
 * neither side may be reordered alone.
 */
#include "grid/ArrangeColumnsDlg.h"

#include <algorithm>

namespace KavrelCtrls {

BEGIN_MESSAGE_MAP(ArrangeColumnsDlg, CDialog)
    ON_NOTIFY(LVN_ITEMCHANGED, ArrangeColumnsDlg::listId, OnItemChanged)
END_MESSAGE_MAP()

ArrangeColumnsDlg::ArrangeColumnsDlg(CWnd* parent, const Candidates& candidates)
    : CDialog(templateId, parent), m_candidates(candidates)
{
    std::sort(m_candidates.begin(), m_candidates.end(),
              [](const auto& a, const auto& b) { return a.first->name < b.first->name; });
}

void ArrangeColumnsDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, listId, m_list);
}

BOOL ArrangeColumnsDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_list, so it must come before the list is
    // used.
    CDialog::OnInitDialog();
    CRect client;
    m_list.GetClientRect(&client);
    m_list.InsertColumn(0, "", LVCFMT_LEFT, client.Width());
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    // The flags are read first: the list reports its own state changes while it is filled.
    std::vector<bool> checked;
    for (const auto& candidate : m_candidates)
        checked.push_back(candidate.second);
    for (size_t i = 0; i < m_candidates.size(); ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(m_candidates[i].first->name.c_str());
        const int index = m_list.InsertItem(&item);
        m_list.SetCheck(index, checked[i] ? TRUE : FALSE);
    }
    // Inserting and ticking rows can call OnItemChanged and overwrite the flags, so the saved ones
    // are put back.
    for (size_t i = 0; i < m_candidates.size(); ++i)
        m_candidates[i].second = checked[i];
    return TRUE;
}

void ArrangeColumnsDlg::OnItemChanged(NMHDR* header, LRESULT* result)
{
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    // Text changes, and changes reported for no single row (index -1), are ignored.
    if ((change->uChanged & LVIF_STATE) && change->iItem >= 0 &&
        static_cast<size_t>(change->iItem) < m_candidates.size())
        m_candidates[static_cast<size_t>(change->iItem)].second = m_list.GetCheck(change->iItem) != FALSE;
    *result = 0;
}

} // namespace KavrelCtrls
