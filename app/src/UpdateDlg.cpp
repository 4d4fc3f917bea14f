/*
 * Two modal notices of the update check: one about the published program version, one about chip
 * databases out of step. Static helpers word the messages from the constructor arguments,
 * OnInitDialog puts them into the template's controls, and OnOK stores a ticked check box as a
 * setting before it closes the dialog. The program dialog keeps its template layout unless there
 * is no link to show. The database dialog wraps its message by measuring each piece in its own
 * font, then places its controls from the resulting line count.
 */
#include "UpdateDlg.h"

#include "Resource.h"
#include "ShellServices.h"

namespace {

constexpr int kCheckBox = IDC_UPDATE_DONT_SHOW;
constexpr int kInstalledText = IDC_UPDATE_INSTALLED;
constexpr int kUpdateLink = IDC_UPDATE_LINK;
constexpr int kPublishedText = IDC_UPDATE_PUBLISHED;
constexpr int kDatabaseText = IDC_UPDATE_DB_TEXT;
constexpr int kDatabaseLink = IDC_UPDATE_DB_LINK;
// The template's rows of the published text and of the link, in dialog units.
constexpr int kPublishedTop = 24;
constexpr int kLinkBottom = 46;

bool checked(CWnd& dialog, int id)
{
    return ::IsDlgButtonChecked(dialog.m_hWnd, id) == BST_CHECKED;
}

} // namespace

void silenceSetting(const char* name)
{
    // Everything is inside the try, from fetching the settings to saving them, because OnOK calls
    // this before EndDialog and an exception would leave the dialog open.
    try {
        const ztk::auto_ptr<FrameCommon::IAppSettings> settings = ShellServices::appSettings();
        settings->setValue(ztk::string(name), ztk::string("true"));
        settings->save();
    } catch (...) {
    }
}

UpdateDlg::UpdateDlg(const std::string& installedShort, const std::string& publishedShort, const std::string& link,
                     bool installedIsNewer, bool downgrade, CWnd* parent)
    : CDialog(kTemplate, parent), installedShort(installedShort), publishedShort(publishedShort), link(link),
      installedIsNewer(installedIsNewer), downgrade(downgrade)
{
}

std::string UpdateDlg::installedText(const std::string& installedShort)
{
    return "Currently installed version of Kavrel is " + installedShort + ".";
}

std::string UpdateDlg::publishedText(const std::string& publishedShort, bool installedIsNewer, bool downgrade)
{
    // The order of the tests matters: downgrade counts only once the installed version is newer.
    // So false with either downgrade value offers the published version, true with true asks for a
    // downgrade, and true with false only reports a pre-release.
    if (!installedIsNewer)
        return "Version " + publishedShort + " of Kavrel is available at:";
    if (downgrade)
        return "Please downgrade your software to version " + publishedShort + " from:";
    return "You are using an pre-release of Kavrel. The lastest official release is " + publishedShort + ".";
}

BOOL UpdateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText("Update available");
    SetDlgItemText(kInstalledText, installedText(installedShort).c_str());
    SetDlgItemText(kPublishedText, publishedText(publishedShort, installedIsNewer, downgrade).c_str());
    // showsLink is false only in the pre-release case, the one text that does not end in a colon
    // awaiting an address; the link control then gets an empty text.
    const CString shown = showsLink(installedIsNewer, downgrade) ? CString(link.c_str()) : CString();
    hyperLink.setLink(shown);
    hyperLink.SubclassDlgItem(kUpdateLink, this);
    hyperLink.SetWindowText(shown);
    hyperLink.setLink(shown);
    if (!showsLink(installedIsNewer, downgrade))
        fitPublishedText();
    return TRUE;
}

void UpdateDlg::fitPublishedText()
{
    CWnd* published = GetDlgItem(kPublishedText);
    if (!published)
        return;
    // Its own row and the link's (dialog units 24 to 46 of the template), the width it has.
    CRect rows(0, kPublishedTop, 0, kLinkBottom);
    // Converts dialog units to pixels by the dialog's font. Only top and bottom are used
    // afterwards, so left and right can stay 0.
    MapDialogRect(&rows);
    CRect text;
    published->GetWindowRect(&text);
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its parent's
    // client coordinates.
    ScreenToClient(&text);
    text.top = rows.top;
    text.bottom = rows.bottom;
    // The enlarged text covers the link's row, so the empty link control must not stay visible
    // there.
    if (CWnd* linkRow = GetDlgItem(kUpdateLink))
        linkRow->ShowWindow(SW_HIDE);
    published->MoveWindow(&text);
}

void UpdateDlg::OnOK()
{
    // Only OK gets here. OnCancel is not overridden, so leaving the dialog by Cancel stores
    // nothing even with the box ticked.
    if (checked(*this, kCheckBox))
        silenceSetting("DontShowUpdate");
    EndDialog(IDOK);
}

UpdateDbDlg::UpdateDbDlg(const std::string& installedShort, const std::string& link,
                         const std::vector<DatabaseRecord>& records, CWnd* parent)
    : CDialog(kTemplate, parent), installedShort(installedShort), link(link), records(records)
{
}

std::vector<std::string> UpdateDbDlg::messagePieces(const std::vector<DatabaseRecord>& records,
                                                    const std::string& installedShort)
{
    // No records count as plural too; linkLine follows the same rule, and the two must agree.
    const bool plural = records.size() != 1;
    std::vector<std::string> pieces{std::string("Database") + (plural ? "s" : "") + " ",
                                    std::string("for chip") + (plural ? "s" : "") + " "};
    // One record A gives "A" and " ". Two records A and B give "A", ", " and "B, ", whose last two
    // characters then become a space: "B ". Each space belongs to the end of a piece, so a wrapped
    // line does not start with one.
    if (!records.empty()) {
        pieces.push_back(records.front().name);
        if (records.size() > 1)
            pieces.push_back(", ");
        for (size_t index = 1; index < records.size(); ++index)
            pieces.push_back(records[index].name + ", ");
        if (records.size() > 1)
            pieces.back().replace(pieces.back().size() - 2, 2, " ");
        else
            pieces.push_back(" ");
    }
    for (const char* word : {plural ? "are " : "is ", "out ", "of sync ", "with ", "current ", "Kavrel ", "vesrion "})
        pieces.push_back(word);
    pieces.push_back(installedShort + ".\r\n");
    return pieces;
}

std::string UpdateDbDlg::linkLine(size_t recordCount)
{
    return std::string("Please follow this link to update database") + (recordCount != 1 ? "s" : "") + ":";
}

BOOL UpdateDbDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText("Kavrel database update");
    CRect dialog;
    GetWindowRect(&dialog);
    // A line has the width of the edit's text once laid out (its window then as wide as its
    // client is now): the frame and the margins come off.
    int width = dialog.Width();
    int insets = 0;
    if (CWnd* edit = GetDlgItem(kDatabaseText)) {
        CRect window, client, format;
        edit->GetWindowRect(&window);
        edit->GetClientRect(&client);
        edit->SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        // With a window 300 wide, a client area of 296 and a text area of 290, the result is 290 -
        // 4 = 286: layOut makes the window 296 wide, which takes the frame's 4 off the text once
        // more.
        width = format.Width() - (window.Width() - client.Width());
        // The frame's height plus the top inset twice, the bottom inset being taken as equal to
        // the top one.
        insets = window.Height() - client.Height() + 2 * format.top;
    }
    std::string text;
    int lines = 1;
    int lineHeight = 0;
    {
        CClientDC dc(this);
        HGDIOBJ old = nullptr;
        // A fresh device context has the system font selected; without the dialog's own font the
        // measured widths would not match what the edit shows.
        if (CFont* font = GetFont())
            old = ::SelectObject(dc.m_hDC, font->m_hObject);
        int sum = 0;
        for (const std::string& piece : messagePieces(records, installedShort)) {
            SIZE size{};
            ::GetTextExtentPoint32A(dc.m_hDC, piece.c_str(), static_cast<int>(piece.size()), &size);
            // A piece that would pass the line's end starts the next line.
            if (sum > 0 && sum + size.cx > width) {
                // With width 100 and sum 90, a piece of 20 breaks the line and sum restarts at 20.
                // The test for sum > 0 keeps a piece wider than the whole line from leaving an
                // empty line before it.
                text += "\r\n";
                ++lines;
                sum = 0;
            }
            text += piece;
            sum += size.cx;
            lineHeight = size.cy;
        }
        // The dialog's font must not stay selected when the device context is released at the end
        // of this block.
        if (old)
            ::SelectObject(dc.m_hDC, old);
    }
    // The last message piece ends in a line break, so this text starts a line of its own and is
    // counted as one.
    text += linkLine(records.size());
    ++lines;
    SetDlgItemText(kDatabaseText, text.c_str());
    hyperLink.SubclassDlgItem(kDatabaseLink, this);
    hyperLink.SetWindowText(link.c_str());
    hyperLink.setLink(link.c_str());
    // Last, because layOut needs the final line count and moves hyperLink, which has a window only
    // after SubclassDlgItem.
    layOut(lineHeight, lines, insets);
    return TRUE;
}

// Stacks the controls downwards in pixels. With h 13, 3 lines and insets 8 the edit is 47 high,
// the link sits at 49, the check box at 66 and the button at 47 + 2 + 34 + 5 = 88.
void UpdateDbDlg::layOut(int h, int lines, int insets)
{
    CWnd* edit = GetDlgItem(kDatabaseText);
    CWnd* check = GetDlgItem(kCheckBox);
    CWnd* ok = GetDlgItem(IDOK);
    if (!edit || !check || !ok)
        return;
    CRect editClient;
    edit->GetClientRect(&editClient);
    const int cw = editClient.Width();
    // Every line shown: the edit's frame and its text's top and bottom inset come on top.
    const int textHeight = h * lines + insets;
    edit->SetWindowPos(nullptr, 5, 5, cw, textHeight, SWP_NOZORDER);
    hyperLink.SetWindowPos(nullptr, 9, textHeight + 2, cw, h + 4, SWP_NOZORDER);
    check->SetWindowPos(nullptr, 9, textHeight + 2 + h + 4, cw, h + 4, SWP_NOZORDER);
    CRect dialog;
    GetWindowRect(&dialog);
    CRect button;
    ok->GetWindowRect(&button);
    const int y = textHeight + 2 + 2 * (h + 4) + 5;
    ok->SetWindowPos(nullptr, (dialog.Width() - button.Width()) / 2 - 2, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    // This sets the outer window size, so the 40 below the button has to hold the caption and
    // frame as well as the gap.
    SetWindowPos(nullptr, 0, 0, dialog.Width(), y + button.Height() + 40, SWP_NOZORDER | SWP_NOMOVE);
}

void UpdateDbDlg::OnOK()
{
    if (checked(*this, kCheckBox))
        silenceSetting("DontShowDbUpdate");
    EndDialog(IDOK);
}
