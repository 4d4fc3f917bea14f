/*
 * Runs the system file dialog and can replace its OK button with a split one whose arrow offers
 * document templates. The constructor fills the system structure, doModal shows the dialog, and
 * hookProc finds the object again for each message and passes notifications to onNotify.
 * OpenButton hides the real OK button, follows its position and closes the dialog by posting IDOK.
 * The menu records the chosen template before that post, so doModal's caller can ask for it
 * afterwards. The system structure holds raw pointers into members, which must stay valid while
 * the dialog runs.
 */
#include "FileOpenSaveDlgImpl.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "Resource.h"
#include "Zfw/Mfc/Ids.h"
#include "Zfw/Mfc/ResSwitcher.h"

namespace Zfw {
namespace Mfc {

namespace {

const char kSection[] = "ZfwMfc";
const char kLastPathKey[] = "FileOpenSaveDlg-LastPath";
// The starting size only; doModal enlarges the buffer when a selection does not fit.
const size_t kFileBufferSize = 8192;
const size_t kSpecLength = 512;
const UINT kReadOnlyBox = 1040;
const UINT kFileNameBox = 1148;
// Limits both the command range in the message map and the number of menu entries, so each entry
// has a handler.
const unsigned long kOpenWithCount = 20;

// Leads from the hook's child window to its object. An entry exists from WM_INITDIALOG to
// WM_DESTROY.
std::map<HWND, FileOpenSaveDlgImpl*>& dialogs()
{
    static std::map<HWND, FileOpenSaveDlgImpl*> table;
    return table;
}

// The replaced window procedure is static and gets only a window handle, so it looks up its button
// here.
std::map<HWND, FileOpenSaveDlgImpl::OpenButton*>& okButtons()
{
    static std::map<HWND, FileOpenSaveDlgImpl::OpenButton*> table;
    return table;
}

CString libraryText(UINT id)
{
    ResSwitcher resources;
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace


ztk::auto_ptr<ztk::iprofile>& FileOpenSaveDlgImpl::profile()
{
    static ztk::auto_ptr<ztk::iprofile> shared;
    return shared;
}

BEGIN_MESSAGE_MAP(FileOpenSaveDlgImpl, CCmdTarget)
    ON_COMMAND_RANGE(Ids::MID_MENU_FILE_OPEN_WITH_FIRST, Ids::MID_MENU_FILE_OPEN_WITH_FIRST + kOpenWithCount - 1, OnOpenWith)
    ON_COMMAND(Ids::MID_MENU_FILE_OPEN, OnPlainOpen)
END_MESSAGE_MAP()

FileOpenSaveDlgImpl::FileOpenSaveDlgImpl(CWnd* parent, FileOpenSaveDlgEx::Action action, unsigned long flags,
                                         const ztk::string& initialPath, const ztk::string& title, bool openAs)
    : fileBuffer(kFileBufferSize, '\0'), defaultExtension(16, '\0'), ofn{}, action(action), title(title),
      openAs(openAs), openButton(nullptr), dialogWindow(nullptr)
{
    // The object exists from here on, but its window is made only by install. The destructor
    // deletes it.
    openButton = new OpenButton(*this);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    // The hook and the CDN_ notifications depend on these two flags, so they are added whatever
    // the caller passes.
    ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK;
    const char* name = ::PathFindFileNameA(initialPath.c_str());
    // One byte less than the size is copied, so the last zero of the buffer stays as terminator.
    std::strncpy(fileBuffer.data(), name, fileBuffer.size() - 1);
    ztk::path folder(initialPath);
    folder.remove_file_spec();
    initialFolder = folder.c_str();
    // The remembered folder is a fallback for a path without a folder part.
    if (initialFolder.size() == 0 && profile())
        initialFolder = profile()->read_string(kSection, kLastPathKey, "");
    // Points into the member string, so initialFolder must not change after this line.
    ofn.lpstrInitialDir = initialFolder.c_str();
    ofn.lpstrTitle = this->title.size() ? this->title.c_str() : nullptr;
    ofn.hInstance = AfxGetResourceHandle();
    ofn.lpstrFile = fileBuffer.data();
    ofn.nMaxFile = static_cast<DWORD>(fileBuffer.size());
    ofn.lpstrDefExt = defaultExtension.data();
    ofn.nFilterIndex = 1;
    // Carries the object to hookProc, which reads it back at WM_INITDIALOG.
    ofn.lCustData = reinterpret_cast<LPARAM>(this);
    ofn.lpfnHook = &FileOpenSaveDlgImpl::hookProc;
}

FileOpenSaveDlgImpl::~FileOpenSaveDlgImpl()
{
    delete openButton;
}

// Here both pattern and description must match for a filter to count as a duplicate.
void FileOpenSaveDlgImpl::addFilter(const ztk::string& pattern, const ztk::string& description)
{
    for (const auto& filter : filters)
        if (filter->pattern == pattern && filter->description == description)
            return;
    ztk::auto_ptr<FileFilter> filter(new FileFilter);
    filter->pattern = pattern;
    filter->description = description;
    filters.push_back(filter);
}

void FileOpenSaveDlgImpl::addOpenAsDescriptor(const ztk::string& caption,
                                              ztk::auto_ptr<Zfw::DocumentTemplate> docTemplate, unsigned long order)
{
    // Keeps the choices sorted by order, finding the first one that is not lower. Adding order 3
    // to 1, 3, 5 inserts at index 1, before the existing 3. Nothing is added if the entry at that
    // place has the same caption.
    auto place = std::find_if(choices.begin(), choices.end(), [&](const auto& c) { return !(c->order < order); });
    if (place != choices.end() && (*place)->caption == caption)
        return;
    ztk::auto_ptr<OpenAsDescriptor> choice(new OpenAsDescriptor);
    choice->caption = caption;
    choice->docTemplate = docTemplate;
    choice->order = order;
    choices.insert(place, choice);
}

// Returns true after a confirmed selection, false on cancel, on an error, or when the user
// declines to try again with a larger buffer.
bool FileOpenSaveDlgImpl::doModal()
{
    std::vector<std::pair<ztk::string, ztk::string>> texts;
    for (const auto& filter : filters)
        texts.emplace_back(filter->pattern, filter->description);
    // Kept in a member because the system reads the text through a raw pointer while the dialog is
    // open.
    filterBuffer = filedialog::filterText(texts);
    ofn.lpstrFilter = filterBuffer.c_str();
    // Without choices the arrow would have nothing to show, so the system's own button stays.
    if (choices.empty())
        openAs = false;
    // Results of an earlier run must not survive a cancel.
    selectedPaths.clear();
    chosenTemplate = ztk::auto_ptr<Zfw::DocumentTemplate>();
    while (true) {
        BOOL confirmed = action != FileOpenSaveDlgEx::Open ? ::GetSaveFileNameA(&ofn) : ::GetOpenFileNameA(&ofn);
        if (confirmed) {
            readSelection();
            if (profile())
                profile()->write_string(kSection, kLastPathKey, resultFolder);
            return true;
        }
        // A cancel reports no error and so leaves here as well; only a buffer that is too small is
        // worth another round.
        if (::CommDlgExtendedError() != FNERR_BUFFERTOOSMALL)
            return false;
        CString question = libraryText(IDS_FILEDIALOG_RETRY);
        if (::MessageBoxA(ofn.hwndOwner, question, AfxGetAppName(), MB_ICONWARNING | MB_YESNO) != IDYES)
            return false;
        // The system leaves the needed size in the first two bytes of the buffer, so it must be
        // copied out before the buffer is cleared. A value of 6000 gives 12000 bytes, while 3000
        // stays at 8192.
        unsigned short needed = 0;
        std::memcpy(&needed, fileBuffer.data(), sizeof needed);
        fileBuffer.assign(std::max<size_t>(2u * needed, fileBuffer.size()), '\0');
        // The assignment may have moved the buffer, so pointer and size are both set again.
        ofn.lpstrFile = fileBuffer.data();
        ofn.nMaxFile = static_cast<DWORD>(fileBuffer.size());
    }
}

// Used after the dialog closes and also from CDN_FILEOK, when the system has already filled the
// buffer.
void FileOpenSaveDlgImpl::readSelection()
{
    filedialog::Selection selection = filedialog::parseSelection(fileBuffer);
    resultFolder = selection.folder;
    selectedPaths = selection.paths;
}

ztk::path FileOpenSaveDlgImpl::getResultPath() const
{
    return ztk::path(resultFolder);
}

unsigned long FileOpenSaveDlgImpl::getSelectedCount() const
{
    return static_cast<unsigned long>(selectedPaths.size());
}

ztk::path FileOpenSaveDlgImpl::getSelectedPath(unsigned long index) const
{
    // An index past the selection gives a path built with no_folder instead of an error.
    return index < selectedPaths.size() ? ztk::path(selectedPaths[index]) : ztk::path(ztk::path::no_folder);
}

void FileOpenSaveDlgImpl::setFilterIndex(unsigned long index)
{
    ofn.nFilterIndex = index + 1;
}

ztk::auto_ptr<Zfw::DocumentTemplate> FileOpenSaveDlgImpl::getSelectedTemplate()
{
    return chosenTemplate;
}

unsigned long FileOpenSaveDlgImpl::getDocTemplatesCount() const
{
    return static_cast<unsigned long>(choices.size());
}

ztk::auto_ptr<Zfw::DocumentTemplate> FileOpenSaveDlgImpl::getDocTemplate(unsigned long index)
{
    // An index past the choices gives a null pointer.
    return index < choices.size() ? choices[index]->docTemplate : ztk::auto_ptr<Zfw::DocumentTemplate>();
}

// Posts instead of sending, so the handler that called it finishes before the dialog closes.
void FileOpenSaveDlgImpl::closeWith(HWND dialog)
{
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

void FileOpenSaveDlgImpl::OnOpenWith(UINT nID)
{
    // Menu ids follow the order of choices: the first id plus 2 selects choices[2].
    unsigned long index = nID - Ids::MID_MENU_FILE_OPEN_WITH_FIRST;
    if (index < choices.size())
        chosenTemplate = choices[index]->docTemplate;
    closeWith(dialogWindow);
}

void FileOpenSaveDlgImpl::OnPlainOpen()
{
    // A plain open carries no template, so an earlier choice is dropped.
    chosenTemplate = ztk::auto_ptr<Zfw::DocumentTemplate>();
    closeWith(dialogWindow);
}

void FileOpenSaveDlgImpl::installOpenButton(HWND dialog)
{
    openButton->install(dialog);
}

// The system calls this for a child window it puts inside the dialog; the dialog itself is that
// child's parent. Returning 0 leaves a message to the default handling.
UINT_PTR CALLBACK FileOpenSaveDlgImpl::hookProc(HWND child, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lParam);
        auto* self = reinterpret_cast<FileOpenSaveDlgImpl*>(ofn->lCustData);
        // From now on messages find their object through the table, as only this one carries the
        // structure.
        dialogs()[child] = self;
        self->dialogWindow = ::GetParent(child);
        return 0;
    }
    auto found = dialogs().find(child);
    // Some messages arrive before WM_INITDIALOG, when no entry exists yet.
    if (found == dialogs().end())
        return 0;
    FileOpenSaveDlgImpl* self = found->second;
    if (message == WM_NOTIFY)
        return self->onNotify(child, reinterpret_cast<OFNOTIFYA*>(lParam));
    if (message == WM_DESTROY) {
        // The OK button gets its own procedure back before the dialog is gone.
        if (self->openAs)
            self->openButton->uninstall();
        // Window handles can be reused, so the entry must not outlive its window.
        dialogs().erase(found);
    }
    return 0;
}

UINT_PTR FileOpenSaveDlgImpl::onNotify(HWND child, OFNOTIFYA* notify)
{
    HWND dialog = ::GetParent(child);
    switch (notify->hdr.code) {
    case CDN_INITDONE:
        // Only the open dialog gets the split button and loses its read-only box.
        if (action == FileOpenSaveDlgEx::Open) {
            if (openAs)
                installOpenButton(dialog);
            if (HWND readOnly = ::GetDlgItem(dialog, kReadOnlyBox))
                ::ShowWindow(readOnly, SW_HIDE);
        }
        return 0;
    case CDN_SELCHANGE: {
        // One byte more than the length passed on, and all zero, so the text is always terminated.
        char spec[kSpecLength + 1] = {};
        ::SendMessageA(dialog, CDM_GETSPEC, kSpecLength, reinterpret_cast<LPARAM>(spec));
        // Keeps the current name for CDN_TYPECHANGE. strncpy fills the rest with zeros, so nothing
        // of a longer old name remains.
        std::strncpy(fileBuffer.data(), spec, fileBuffer.size() - 1);
        return 0;
    }
    case CDN_TYPECHANGE: {
        DWORD index = notify->lpOFN->nFilterIndex;
        // The system counts from 1, and 0 means its custom filter, which has no entry in filters.
        if (index == 0 || index > filters.size())
            return 0;
        ztk::string extension = filedialog::extensionOf(filters[index - 1]->pattern);
        if (extension.size() == 0 || fileBuffer[0] == '\0')
            return 0;  // a pattern with wildcards names no extension
        char name[MAX_PATH] = {};
        std::strncpy(name, fileBuffer.data(), MAX_PATH - 1);
        // Swaps the extension of the shown name: "a.txt" becomes "a.log" when the filter changes
        // to "*.log". If the result would be too long the call fails, and both the box and the
        // buffer keep the old name.
        if (::PathRenameExtensionA(name, extension.c_str())) {
            ::SendMessageA(dialog, CDM_SETCONTROLTEXT, kFileNameBox, reinterpret_cast<LPARAM>(name));
            std::strncpy(fileBuffer.data(), name, fileBuffer.size() - 1);
        }
        return 0;
    }
    case CDN_FILEOK: {
        if (action != FileOpenSaveDlgEx::Save || !openAs)
            return 0;
        // The dialog is still open here, so a name that cannot be written can be refused.
        readSelection();
        for (const ztk::string& path : selectedPaths) {
            if (!FileOpenSaveDlgEx::checkFileName(ztk::path(path))) {
                ::MessageBoxA(dialog, libraryText(IDS_FILEDIALOG_INVALID_NAME), AfxGetAppName(), MB_ICONWARNING);
                ::SetWindowLongPtrA(child, DWLP_MSGRESULT, 1);
                // The nonzero result, together with the message result set above, keeps the dialog
                // open.
                return 1;
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

// OpenButton

BEGIN_MESSAGE_MAP(FileOpenSaveDlgImpl::OpenButton, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_GETDLGCODE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

FileOpenSaveDlgImpl::OpenButton::OpenButton(FileOpenSaveDlgImpl& owner)
    : owner(owner), pressed(false), focused(false), arrowPressed(false), okPosition{}, arrowSize(0, 0), dialog(nullptr),
      okWindow(nullptr), okPrevious(nullptr)
{
}

FileOpenSaveDlgImpl::OpenButton::~OpenButton()
{
    // Takes this object out of the table and away from the OK button before its own window goes.
    uninstall();
    if (m_hWnd)
        DestroyWindow();
}

// Hides the dialog's OK button, creates this window in its place and replaces the OK button's
// window procedure to follow its moves. The real button stays alive, as it still supplies the
// caption and the position.
void FileOpenSaveDlgImpl::OpenButton::install(HWND dialogWindow)
{
    dialog = dialogWindow;
    okWindow = ::GetDlgItem(dialog, IDOK);
    // Without an OK button there is nothing to replace, and uninstall later finds null handles.
    if (!okWindow)
        return;
    ::SetWindowLongPtrA(okWindow, GWL_STYLE, (::GetWindowLongPtrA(okWindow, GWL_STYLE) & ~WS_TABSTOP) | WS_CLIPCHILDREN);
    ::ShowWindow(okWindow, SW_HIDE);
    // Measured in screen coordinates and then mapped to the dialog, because the new button becomes
    // its child.
    CRect place;
    ::GetWindowRect(okWindow, &place);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    int w = place.Width(), h = place.Height();
    wholeRect.SetRect(0, 0, w, h);
    // Three quarters for the main part, the rest for the arrow. At 80 by 23 the main part covers x
    // 0 to 60 and the arrow 60 to 80, so no point lies in both.
    mainRect.SetRect(0, 0, 3 * w / 4, h);
    arrowRect.SetRect(3 * w / 4, 1, w, h - 1);
    {
        // The switcher covers only the bitmap load; its scope ends before the window is created.
        ResSwitcher resources;
        arrow.LoadBitmap(IDB_FILEDIALOG_ARROW);
    }
    BITMAP info = {};
    if (arrow.GetSafeHandle() && ::GetObjectA(arrow.GetSafeHandle(), sizeof info, &info))
        arrowSize = CSize(info.bmWidth, info.bmHeight);
    Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, place, CWnd::FromHandle(dialog), Ids::MID_OPEN_BUTTON);
    // Entered before the procedure is swapped, so okProc can find its button from the first
    // message on.
    okButtons()[okWindow] = this;
    okPrevious = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(okWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OpenButton::okProc)));
}

void FileOpenSaveDlgImpl::OpenButton::uninstall()
{
    // The window may already be gone, in which case there is no procedure to restore.
    if (okWindow && okPrevious && ::IsWindow(okWindow))
        ::SetWindowLongPtrA(okWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(okPrevious));
    if (okWindow)
        okButtons().erase(okWindow);
    // Clearing the handles makes a second call do nothing; both WM_DESTROY and the destructor call
    // this.
    okWindow = nullptr;
    okPrevious = nullptr;
}

// Stands in front of the hidden OK button's procedure. Position messages are repeated to the
// visible button, and every message then goes on to the previous procedure.
LRESULT CALLBACK FileOpenSaveDlgImpl::OpenButton::okProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto found = okButtons().find(window);
    if (found == okButtons().end())
        return ::DefWindowProcA(window, message, wParam, lParam);
    OpenButton* button = found->second;
    WNDPROC previous = button->okPrevious;
    if ((message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED) && button->m_hWnd) {
        // Stored before the message is sent on, because keepOkPlace reads it while that message is
        // handled.
        button->okPosition = *reinterpret_cast<WINDOWPOS*>(lParam);
        // A copy, so changes made for the visible button do not reach the OK button's own data.
        WINDOWPOS copy = button->okPosition;
        copy.hwnd = button->m_hWnd;
        ::SendMessageA(button->m_hWnd, message, 0, reinterpret_cast<LPARAM>(&copy));
    }
    return ::CallWindowProcA(previous, window, message, wParam, lParam);
}

// Keeps the button where the dialog puts its OK button.
void FileOpenSaveDlgImpl::OpenButton::keepOkPlace(WINDOWPOS* pos) const
{
    // The handle is null until the OK button has been moved once; until then the place given by
    // install stands.
    if (!okPosition.hwnd)
        return;
    // The coordinates mean something only without SWP_NOMOVE. A change of size alone thus leaves
    // the position untouched, and the next test does the same for the size.
    if (!(okPosition.flags & SWP_NOMOVE)) {
        pos->x = okPosition.x;
        pos->y = okPosition.y;
        pos->flags &= ~SWP_NOMOVE;
    }
    if (!(okPosition.flags & SWP_NOSIZE)) {
        pos->cx = okPosition.cx;
        pos->cy = okPosition.cy;
        pos->flags &= ~SWP_NOSIZE;
    }
}

void FileOpenSaveDlgImpl::OpenButton::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    // Corrected before the base class sees it, so any move of this window ends at the OK button's
    // place.
    keepOkPlace(lpwndpos);
    CWnd::OnWindowPosChanging(lpwndpos);
}

void FileOpenSaveDlgImpl::OpenButton::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CWnd::OnWindowPosChanged(lpwndpos);
}

BOOL FileOpenSaveDlgImpl::OpenButton::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The popup menu reports to this window, but the handlers are in the owner's message map, so
    // commands are offered there first.
    if (owner.OnCmdMsg(LOWORD(wParam), CN_COMMAND, nullptr, nullptr))
        return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}

// Paints from the back to the front: background, divider, edges, caption, arrow, focus frame. The
// flags pressed, arrowPressed and focused decide the look, so whoever changes them must call
// Invalidate.
void FileOpenSaveDlgImpl::OpenButton::OnPaint()
{
    CPaintDC dc(this);
    dc.FillSolidRect(&wholeRect, ::GetSysColor(COLOR_BTNFACE));
    CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    // A dark line with a light one beside it makes the divider look engraved.
    CPen* old = dc.SelectObject(&shadow);
    dc.MoveTo(arrowRect.left, arrowRect.top);
    dc.LineTo(arrowRect.left, arrowRect.bottom);
    dc.SelectObject(&light);
    dc.MoveTo(arrowRect.left + 1, arrowRect.top);
    dc.LineTo(arrowRect.left + 1, arrowRect.bottom);
    // The old pen returns before the two local pens are destroyed, as a selected object must not
    // be deleted.
    dc.SelectObject(old);
    CRect whole = wholeRect;
    // With the arrow pressed only its part looks sunken; otherwise the whole button follows
    // pressed.
    if (arrowPressed) {
        dc.DrawEdge(&whole, EDGE_RAISED, BF_RECT);
        CRect part = arrowRect;
        dc.DrawEdge(&part, EDGE_SUNKEN, BF_RECT);
    } else {
        dc.DrawEdge(&whole, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    CFont font;
    font.CreateFontIndirect(&metrics.lfMenuFont);
    CFont* oldFont = dc.SelectObject(&font);
    char caption[64] = {};
    // The hidden OK button holds the text, so a caption changed by the dialog shows here too.
    if (okWindow)
        ::GetWindowTextA(okWindow, caption, sizeof caption);
    CRect text = wholeRect;
    if (pressed)
        text.OffsetRect(1, 0);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText(caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Deselects the local font before it is destroyed.
    dc.SelectObject(oldFont);
    if (arrow.GetSafeHandle()) {
        CDC picture;
        picture.CreateCompatibleDC(&dc);
        CBitmap* oldPicture = picture.SelectObject(&arrow);
        // Centres the picture: an arrow part from 60 to 80 and a picture 8 wide give 66, or 65
        // while pressed.
        int x = arrowRect.left + (arrowRect.Width() - arrowSize.cx) / 2 - ((pressed || arrowPressed) ? 1 : 0);
        int y = arrowRect.top + (arrowRect.Height() - arrowSize.cy) / 2;
        // With SRCAND white pixels keep the background and black ones are drawn.
        dc.BitBlt(x, y, arrowSize.cx, arrowSize.cy, &picture, 0, 0, SRCAND);
        picture.SelectObject(oldPicture);
    }
    if (focused) {
        CRect focus = mainRect;
        focus.DeflateRect(4, 4);
        dc.DrawFocusRect(&focus);
    }
}

void FileOpenSaveDlgImpl::OpenButton::press(bool onArrow)
{
    focused = true;
    arrowPressed = onArrow;
    pressed = !onArrow;
    SetFocus();
    // With the mouse captured, the button-up arrives even if the pointer has left the button.
    SetCapture();
    Invalidate();
}

void FileOpenSaveDlgImpl::OpenButton::release(CPoint point)
{
    // Both looks end here, whichever part was pressed.
    pressed = arrowPressed = false;
    // The capture may have gone elsewhere in the meantime, for example to the menu.
    if (GetCapture() == this)
        ReleaseCapture();
    Invalidate();
    // Letting go outside the main part cancels the press, as with an ordinary button.
    if (mainRect.PtInRect(point))
        owner.closeWith(dialog);
}

void FileOpenSaveDlgImpl::OpenButton::OnLButtonDown(UINT, CPoint point)
{
    bool onArrow = arrowRect.PtInRect(point) != FALSE;
    press(onArrow);
    if (onArrow) {
        // Returns only when the menu is closed. The menu consumes the button-up, so release is
        // called directly; the point lies on the arrow and therefore does not close the dialog.
        showChoices();
        release(point);
    }
}

void FileOpenSaveDlgImpl::OpenButton::OnLButtonUp(UINT, CPoint point)
{
    release(point);
}

void FileOpenSaveDlgImpl::OpenButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_SPACE)
        press(false);
    else
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void FileOpenSaveDlgImpl::OpenButton::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The centre lies in the main part, so the space bar acts like a full click.
    if (nChar == VK_SPACE)
        release(mainRect.CenterPoint());
    else
        CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
}

UINT FileOpenSaveDlgImpl::OpenButton::OnGetDlgCode()
{
    // Makes the dialog treat this window as a default push button in place of the hidden one.
    return DLGC_DEFPUSHBUTTON;
}

void FileOpenSaveDlgImpl::OpenButton::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    focused = true;
    Invalidate();
}

void FileOpenSaveDlgImpl::OpenButton::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    focused = false;
    Invalidate();
}

// One entry per choice, as many as the reserved ids allow.
void FileOpenSaveDlgImpl::OpenButton::showChoices()
{
    HMENU menu = ::CreatePopupMenu();
    CString with = libraryText(IDS_FILEDIALOG_WITH);
    // Choices beyond the reserved ids are left out of the menu.
    unsigned long count = std::min<unsigned long>(kOpenWithCount, owner.getDocTemplatesCount());
    for (unsigned long i = 0; i < count; ++i) {
        // Entry i gets the first id plus i, which OnOpenWith turns back into the index.
        CString entry = with + owner.choices[i]->caption.c_str();
        ::AppendMenuA(menu, MF_STRING, Ids::MID_MENU_FILE_OPEN_WITH_FIRST + i, entry);
    }
    // The menu opens at the lower left corner, and the system wants that point in screen
    // coordinates.
    CPoint corner(0, wholeRect.bottom);
    ClientToScreen(&corner);
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, corner.x, corner.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

} // namespace Mfc
} // namespace Zfw
