// The panel's painter: background, group captions (the special group marked), item areas,
// rows with their 16x16 icon and text, links underlined in the link colour.
#include <taskpanel/TaskPanel.h>

#include "TaskPanelMetrics.h"

namespace {

using namespace xtp_metrics;

// A null icon is skipped, so drawItem can pass on an image manager lookup that found nothing.
void drawIcon(CDC& dc, HICON icon, int x, int y)
{
    if (icon)
        ::DrawIconEx(dc.m_hDC, x, y, icon, iconSize, iconSize, 0, nullptr, DI_NORMAL);
}

} // namespace

void CXTPTaskPanel::OnPaint()
{
    // Constructed before the lock test: without BeginPaint and EndPaint the update region would
    // stay, and WM_PAINT would come again and again.
    CPaintDC dc(this);
    if (m_bLockRedraw)
        return;  // the paint context validates the window; locked panels paint nothing
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // Painted off screen, then copied, so a repaint never flickers.
    CDC memory;
    CBitmap bitmap;
    // The bitmap is made compatible with the window's context, since a new memory context holds a
    // monochrome one. If either object can't be made, the panel is drawn straight to the window.
    if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height()))
    {
        OnDraw(&dc);
        return;
    }
    CBitmap* previous = memory.SelectObject(&bitmap);
    OnDraw(&memory);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap must leave the context first: it is destroyed before the context, and GDI doesn't
    // delete a selected bitmap.
    memory.SelectObject(previous);
}

// TRUE reports the background as erased; OnDraw fills the whole client area itself.
BOOL CXTPTaskPanel::OnEraseBkgnd(CDC*) { return TRUE; }

void CXTPTaskPanel::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, background);
    pDC->SetBkMode(TRANSPARENT);
    CFont* previous = pDC->SelectObject(&m_fontItem);
    for (int g = 0; g < m_pGroups->GetCount(); ++g)
        if (auto* group = dynamic_cast<CXTPTaskPanelGroup*>(m_pGroups->GetAt(g)))
            drawGroup(*pDC, *group);
    // drawGroup and drawItem leave their own fonts selected, so the caller's font is put back once
    // here, before the context goes away.
    pDC->SelectObject(previous);
}

void CXTPTaskPanel::drawGroup(CDC& dc, CXTPTaskPanelGroup& group)
{
    CRect caption = GetClientItemRect(&group);
    if (caption.IsRectEmpty())
        return;
    const bool special = group.IsSpecialGroup() != FALSE;
    dc.FillSolidRect(&caption, special ? specialBack : captionBack);

    CRect text = caption;
    // Room for the sign is kept on the right: with a caption from 8 to 192 the text runs from 14
    // to 170 and the sign from 172 to 188.
    text.DeflateRect(6, 0, 22, 0);
    // The index is tested before the cast, as a negative one would become a huge unsigned id. The
    // text moves right only when an icon was found.
    if (HICON icon = group.GetIconIndex() >= 0 ? m_pImageManager->GetIcon(static_cast<UINT>(group.GetIconIndex()), iconSize) : nullptr)
    {
        drawIcon(dc, icon, text.left, caption.top + (caption.Height() - iconSize) / 2);
        text.left += iconSize + iconGap;
    }
    dc.SelectObject(&m_fontCaption);
    dc.SetTextColor(special ? specialText : captionText);
    dc.DrawText(group.GetCaption(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The open or closed sign at the caption's right end.
    CRect sign(caption.right - 20, caption.top, caption.right - 4, caption.bottom);
    dc.DrawText(group.IsExpanded() ? "-" : "+", 1, &sign, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    CXTPTaskPanelItems* items = group.GetItems();
    if (!group.IsExpanded() || items->GetCount() == 0)
        return;
    // The area ends 6 pixels below the last item in the list, and is filled before the rows
    // because they are drawn over it.
    CRect body(caption.left, caption.bottom, caption.right,
               GetClientItemRect(items->GetAt(items->GetCount() - 1)).bottom + xtp_metrics::itemsPadding);
    dc.FillSolidRect(&body, itemsBack);
    dc.Draw3dRect(&body, itemsBorder, itemsBorder);
    for (int i = 0; i < items->GetCount(); ++i)
        if (auto* item = dynamic_cast<CXTPTaskPanelGroupItem*>(items->GetAt(i)))
            drawItem(dc, *item);
}

void CXTPTaskPanel::drawItem(CDC& dc, CXTPTaskPanelGroupItem& item)
{
    CRect row = GetClientItemRect(&item);
    if (row.IsRectEmpty())
        return;
    CRect text = row;
    if (item.GetIconIndex() >= 0)
    {
        // The icon is centred on the first text line, not on the whole row: (16 + 4 - 16) / 2 puts
        // it 2 pixels down however many lines follow.
        drawIcon(dc, m_pImageManager->GetIcon(static_cast<UINT>(item.GetIconIndex()), iconSize), row.left,
                 row.top + (lineHeight + rowPadding - iconSize) / 2);
        text.left += iconSize + iconGap;
    }
    text.top += rowPadding / 2;
    const bool link = item.GetType() == xtpTaskItemTypeLink;
    dc.SelectObject(link ? &m_fontLink : &m_fontItem);
    dc.SetTextColor(link ? (&item == m_pHot ? linkHotText : linkText) : plainText);
    // Links stay on one line and are cut with an ellipsis; other items keep their line breaks.
    dc.DrawText(item.GetCaption(), &text, DT_LEFT | DT_TOP | DT_NOPREFIX | (link ? DT_SINGLELINE | DT_END_ELLIPSIS : 0));
}
