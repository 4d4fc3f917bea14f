/*
 * Makes a static control behave as a link. PreSubclassWindow prepares text, font, size, cursor and
 * tooltip once the window exists; after that, mouse moves switch the hover state, CtlColor turns
 * the state into a text colour, and a click goes through openLink. The functions that check and
 * open an address and describe a failure are static and need no control. openLink results are
 * shared by the click handler and the error texts: above 32 means opened, the rest are error
 * codes.
 */
#include "HyperLink.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT_PTR kToolId = 1;
constexpr int kLinkCursorId = 106;
constexpr INT_PTR kOpenSucceeded = 32;

std::string registryDefault(HKEY root, const std::string& key)
{
    // A value that does not fit the buffer makes the query fail, and so reads as empty.
    char value[260] = {};
    LONG size = sizeof value;
    if (::RegQueryValueA(root, key.c_str(), value, &size) != ERROR_SUCCESS)
        return std::string();
    return std::string(value);
}

// The program registered for ".htm" files, its command cut at the placeholder; empty when a
// registry step fails.
std::string htmProgram()
{
    const std::string type = registryDefault(HKEY_CLASSES_ROOT, ".htm");
    if (type.empty())
        return std::string();
    std::string command = registryDefault(HKEY_CLASSES_ROOT, type + "\\shell\\open\\command");
    // The quoted form is looked for first, since cutting at a bare %1 would leave its opening
    // quote behind. A command such as browser.exe -url "%1" becomes browser.exe -url; whatever
    // follows the placeholder is dropped too.
    size_t cut = command.find("\"%1\"");
    if (cut == std::string::npos)
        cut = command.find("%1");
    if (cut != std::string::npos)
        command.erase(cut);
    while (!command.empty() && command.back() == ' ')
        command.pop_back();
    return command;
}

// The program with the link as one quoted argument; WinExec's result.
INT_PTR startWith(const std::string& program, const std::string& address)
{
    // The quotes hold only because isWebLink has already refused addresses that contain one.
    const std::string command = program + " \"" + address + "\"";
    return static_cast<INT_PTR>(::WinExec(command.c_str(), SW_SHOW));
}

} // namespace

// The two reflected entries bring the parent's colour and click notifications back to the control,
// so a dialog needs no code for them.
BEGIN_MESSAGE_MAP(CHyperLink, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CHyperLink::CHyperLink() : hoverColour(::GetSysColor(COLOR_HIGHLIGHT)) {}

CHyperLink::~CHyperLink()
{
    if (linkCursor)
        ::DestroyCursor(linkCursor);
}

bool CHyperLink::isWebLink(const std::string& address)
{
    const auto startsWith = [&address](const char* scheme) {
        return address.size() > std::strlen(scheme) && _strnicmp(address.c_str(), scheme, std::strlen(scheme)) == 0;
    };
    if (!startsWith("http://") && !startsWith("https://"))
        return false;
    // One argument for a program: no quotes, no line ends or other control characters.
    for (unsigned char c : address)
        if (c < 0x21 || c == '"' || c == 0x7F)
            return false;
    return true;
}

INT_PTR CHyperLink::openLink(const std::string& address)
{
    // Checked before either way of opening, so the command line built for the fallback gets no
    // other kind of address.
    if (!isWebLink(address))
        return ERROR_FILE_NOT_FOUND;
    const INT_PTR result =
        reinterpret_cast<INT_PTR>(::ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOW));
    if (result > kOpenSucceeded)
        return result;
    const std::string program = htmProgram();
    // Without a fallback program the shell's own error is returned, so the message tells why the
    // first attempt failed.
    return program.empty() ? result : startWith(program, address);
}

std::string CHyperLink::openErrorText(INT_PTR result)
{
    switch (result) {
    case 0: return "The operating system is out\nof memory or resources.";
    case SE_ERR_FNF: return "The specified file was not found.";
    case SE_ERR_PNF: return "The specified path was not found.";
    case SE_ERR_ACCESSDENIED: return "The operating system denied\naccess to the specified file.";
    case SE_ERR_OOM: return "There was not enough memory to complete the operation.";
    case ERROR_BAD_FORMAT: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case SE_ERR_SHARE: return "A sharing violation occurred. ";
    case SE_ERR_ASSOCINCOMPLETE: return "The filename association is\nincomplete or invalid.";
    case SE_ERR_DDETIMEOUT: return "The DDE transaction could not\nbe completed because the request timed out.";
    case SE_ERR_DDEFAIL: return "The DDE transaction failed.";
    case SE_ERR_DDEBUSY:
        return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
    case SE_ERR_NOASSOC: return "There is no application associated\nwith the given filename extension.";
    case SE_ERR_DLLNOTFOUND: return "The specified dynamic-link library was not found.";
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "Unknown Error (%d) occurred.", static_cast<int>(result));
        return text;
    }
    }
}

void CHyperLink::setLink(const CString& value)
{
    // Stored even without a window, for PreSubclassWindow to pick up later.
    link = value;
    if (!m_hWnd)
        return;
    fitToText();
    if (tooltip.m_hWnd)
        tooltip.UpdateTipText(link, this, kToolId);
}

void CHyperLink::PreSubclassWindow()
{
    // Without SS_NOTIFY a static control sends no STN_CLICKED, and OnClicked would not run.
    ModifyStyle(0, SS_NOTIFY);
    CString text;
    GetWindowText(text);
    // Link and window text fill in for each other: a control with only a caption uses it as its
    // address, and one with only a link shows that.
    if (link.IsEmpty())
        link = text;
    if (text.IsEmpty())
        SetWindowText(link);

    LOGFONTA description{};
    if (CFont* current = GetFont())
        current->GetLogFont(&description);
    else
        ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    // The rest of the description is the control's present font, so only the underline differs.
    description.lfUnderline = underline ? TRUE : FALSE;
    font.CreateFontIndirect(&description);
    SetFont(&font);
    // The font has to exist by now, because the text is measured with it; the client area for the
    // tooltip is read afterwards, at the fitted size.
    fitToText();
    loadLinkCursor();

    CRect client;
    GetClientRect(&client);
    tooltip.Create(this);
    tooltip.AddTool(this, link, &client, kToolId);
    CStatic::PreSubclassWindow();
}

void CHyperLink::loadLinkCursor()
{
    char windows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string helper = std::string(windows) + "\\winhlp32.exe";
    // Loaded as data, so none of its code runs. If the file or the cursor is missing, linkCursor
    // stays null and OnSetCursor leaves the choice to the base class.
    if (HMODULE module = ::LoadLibraryExA(helper.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        if (HCURSOR cursor = ::LoadCursorA(module, MAKEINTRESOURCEA(kLinkCursorId)))
            linkCursor = static_cast<HCURSOR>(::CopyImage(cursor, IMAGE_CURSOR, 0, 0, 0));
        ::FreeLibrary(module);
    }
}

void CHyperLink::fitToText()
{
    if (!fit || !m_hWnd)
        return;
    CString text;
    GetWindowText(text);
    CClientDC dc(this);
    // A fresh device context does not carry the control's font, so it is selected for measuring
    // and the old one put back before the context is released.
    HGDIOBJ old = ::SelectObject(dc.m_hDC, font.m_hObject ? font.m_hObject : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    ::GetTextExtentPoint32A(dc.m_hDC, text, text.GetLength(), &size);
    ::SelectObject(dc.m_hDC, old);

    CRect window;
    GetWindowRect(&window);
    // SetWindowPos expects a child's position in its parent's client coordinates, whereas
    // GetWindowRect gives screen coordinates.
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&window);
    const DWORD style = GetStyle();
    const int width = size.cx;
    const int height = size.cy;
    CPoint topLeft = window.TopLeft();
    // The text keeps its place within the old rectangle as that shrinks. With a window 100 wide
    // and text 60 wide, the left edge moves by 20 when centred, by 40 when right-aligned and not
    // at all otherwise.
    if (style & SS_CENTERIMAGE)
        topLeft.y += (window.Height() - height) / 2;
    const DWORD alignment = style & SS_TYPEMASK;
    if (alignment == SS_CENTER)
        topLeft.x += (window.Width() - width) / 2;
    else if (alignment == SS_RIGHT)
        topLeft.x += window.Width() - width;
    SetWindowPos(nullptr, topLeft.x, topLeft.y, width, height, SWP_NOZORDER);
}

void CHyperLink::redraw()
{
    RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
    // The control paints no background of its own, so the parent must redraw the area beneath it.
    if (CWnd* parent = GetParent()) {
        CRect window;
        GetWindowRect(&window);
        parent->ScreenToClient(&window);
        parent->InvalidateRect(&window, TRUE);
    }
}

BOOL CHyperLink::PreTranslateMessage(MSG* msg)
{
    // The tooltip learns of mouse movement only through these relayed messages.
    if (tooltip.m_hWnd && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST)
        tooltip.RelayEvent(msg);
    return CStatic::PreTranslateMessage(msg);
}

HBRUSH CHyperLink::CtlColor(CDC* dc, UINT)
{
    // Hovering wins over visited, and visited over the plain link colour.
    dc->SetTextColor(over ? hoverColour : (visited ? visitedColour : linkColour));
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CHyperLink::OnMouseMove(UINT flags, CPoint point)
{
    CStatic::OnMouseMove(flags, point);
    CRect client;
    GetClientRect(&client);
    // Capture keeps the moves coming after the pointer has left the window. Without it the second
    // branch would not see the pointer outside, and the hover colour would stay.
    if (!over && client.PtInRect(point)) {
        over = true;
        redraw();
        SetCapture();
    } else if (over && !client.PtInRect(point)) {
        over = false;
        ReleaseCapture();
        redraw();
    }
}

BOOL CHyperLink::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (linkCursor) {
        ::SetCursor(linkCursor);
        return TRUE;
    }
    return CStatic::OnSetCursor(window, hitTest, message);
}

void CHyperLink::OnClicked()
{
    const INT_PTR result = openLink(static_cast<const char*>(link));
    // Only a successful open marks the link as visited.
    if (result > kOpenSucceeded) {
        visited = true;
        redraw();
        return;
    }
    ::MessageBeep(MB_ICONEXCLAMATION);
    const std::string text = "Unable to open hyperlink:\n\n" + openErrorText(result);
    ::AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION | MB_OK);
}
