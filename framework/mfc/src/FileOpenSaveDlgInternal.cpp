/*
 * Wraps MFC's CFileDialog so that texts, filters and document types can be set beforehand and the
 * selection read afterwards. The setters copy into member buffers, and DoModal points the dialog
 * structure at them just before the run, so they must be called before it. When types were added
 * to an open dialog, DoModal also requests a child template, whose chooser OnInitDone fills and
 * placeChooser lines up with the system's own controls. A choice made there ends up in resultType.
 */
#include "FileOpenSaveDlgInternal.h"

#include <cstring>

#include "Resource.h"
#include "Zfw/Mfc/ResSwitcher.h"
#include "ztk/exception.h"

namespace Zfw {
namespace Mfc {

namespace {

const size_t kFileBufferSize = 4096;
const UINT kFileTypeList = 1136;
const UINT kFileTypeLabel = 1089;
const int kChooserTextLimit = 100;

// The terminator needs a place too, so a text as long as the buffer is refused: with 128 bytes,
// 127 characters fit and 128 throw. The check precedes the copy, so a refused text leaves the old
// content untouched.
void copyInto(char* buffer, size_t size, const ztk::string& text, const char* where)
{
    if (text.size() >= size)
        throw ztk::memory_exception(ztk::memory_exception::invalid_array_boundary, where);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

} // namespace

BEGIN_MESSAGE_MAP(FileOpenSaveDlgInternal, CFileDialog)
    ON_CBN_SELCHANGE(IDC_OPENAS_LIST, OnTypeChosen)
    ON_WM_SIZE()
END_MESSAGE_MAP()

FileOpenSaveDlgInternal::FileOpenSaveDlgInternal(BOOL openDialog, unsigned long flags, CWnd* parent)
    : CFileDialog(openDialog, nullptr, nullptr, flags, nullptr, parent), flags(flags), fileBuffer(kFileBufferSize, '\0'),
      initialDir{}, titleBuffer{}, errorCode(0)
{
    m_ofn.Flags |= flags;
}

void FileOpenSaveDlgInternal::SetInitialDir(const ztk::string& folder)
{
    copyInto(initialDir, sizeof initialDir, folder, "FileOpenSaveDlgInternal::SetInitialDir(...)");
}

void FileOpenSaveDlgInternal::SetInitialFileAndPath(const ztk::string& path)
{
    // The starting path is held to 511 characters although the buffer has 4096, which the dialog
    // also uses to return its result.
    copyInto(fileBuffer.data(), 512, path, "FileOpenSaveDlgInternal::SetInitialFileAndPath(...)");
}

void FileOpenSaveDlgInternal::SetTitle(const ztk::string& text)
{
    copyInto(titleBuffer, sizeof titleBuffer, text, "FileOpenSaveDlgInternal::SetTitle(...)");
}

// Types are unique regardless of case, and adding one again only changes the preset. After "Text"
// with preset true, adding "TEXT" with preset false leaves one entry, "Text", and clears the
// preset.
void FileOpenSaveDlgInternal::AddType(const ztk::string& type, bool preset)
{
    if (type.size() == 0)
        return;
    for (const CString& held : types) {
        if (held.CompareNoCase(type.c_str()) != 0)
            continue;
        if (preset)
            presetType = type.c_str();
        else if (presetType.CompareNoCase(type.c_str()) == 0)
            presetType.Empty();
        return;
    }
    types.push_back(type.c_str());
    if (preset)
        presetType = type.c_str();
}

void FileOpenSaveDlgInternal::AddFilterText(const ztk::string& text)
{
    if (text.size() == 0)
        return;
    for (const CString& held : filterTexts)
        if (held.CompareNoCase(text.c_str()) == 0)
            return;
    filterTexts.push_back(text.c_str());
}

ztk::string FileOpenSaveDlgInternal::GetFilterText(unsigned long index) const
{
    return index < filterTexts.size() ? ztk::string(static_cast<LPCSTR>(filterTexts[index])) : ztk::string();
}

std::vector<ztk::string> FileOpenSaveDlgInternal::GetSelectedPaths() const
{
    std::vector<ztk::string> paths;
    if (m_ofn.Flags & OFN_ALLOWMULTISELECT) {
        POSITION at = GetStartPosition();
        while (at)
            paths.push_back(static_cast<LPCSTR>(GetNextPathName(at)));
    } else {
        CString path = GetPathName();
        if (!path.IsEmpty())
            paths.push_back(static_cast<LPCSTR>(path));
    }
    return paths;
}

// The path name itself for a multiple selection or an empty name, else its folder with the
// trailing backslash.
ztk::string FileOpenSaveDlgInternal::GetSelectionFolder() const
{
    CString path = GetPathName();
    CString name = GetFileName();
    // With several files the dialog returns the folder, a null, then the names. In "C:\dir", null,
    // "a.txt" the name starts at offset 7 and position 6 holds the null; for a single
    // "C:\dir\a.txt" position 6 holds a backslash, so the code goes on to cut off the name.
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > 0 && fileBuffer.size() > m_ofn.nFileOffset &&
        fileBuffer[m_ofn.nFileOffset - 1] == '\0')
        return static_cast<LPCSTR>(path);
    if (path.IsEmpty() || name.IsEmpty())
        return static_cast<LPCSTR>(path);
    // "C:\dir\a.txt" has 12 characters and "a.txt" has 5, so the first 7, "C:\dir\", remain.
    return static_cast<LPCSTR>(path.Left(path.GetLength() - name.GetLength()));
}

INT_PTR FileOpenSaveDlgInternal::DoModal()
{
    ResSwitcher resources;
    m_ofn.hInstance = AfxGetResourceHandle();
    m_ofn.lpstrFile = fileBuffer.data();
    m_ofn.nMaxFile = static_cast<DWORD>(fileBuffer.size());
    m_ofn.lpstrInitialDir = initialDir[0] ? initialDir : nullptr;
    m_ofn.lpstrTitle = titleBuffer[0] ? titleBuffer : nullptr;
    m_ofn.lpstrDefExt = defaultExtension.size() ? defaultExtension.c_str() : nullptr;
    m_ofn.Flags |= flags;
    if (!types.empty() && m_bOpenFileDialog) {
        m_ofn.Flags |= OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
        m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_OPENAS_CHOOSER);
    }
    // Rebuilt from empty so that a second run does not repeat the filters. "Text|*.txt" becomes
    // "Text", null, "*.txt", null, and one more null closes the whole list.
    filterBuffer.clear();
    for (const CString& text : filterTexts) {
        std::string piece(static_cast<LPCSTR>(text));
        for (char& c : piece)
            if (c == '|')
                c = '\0';
        filterBuffer += piece;
        filterBuffer += '\0';
    }
    if (!filterBuffer.empty())
        filterBuffer += '\0';
    // Taken after the last append, since growing the string may move its storage.
    m_ofn.lpstrFilter = filterBuffer.empty() ? nullptr : filterBuffer.c_str();
    INT_PTR answer = CFileDialog::DoModal();
    // Read straight after the dialog, before another common dialog can replace the value. After an
    // answer other than IDOK, zero means that the user cancelled.
    errorCode = ::CommDlgExtendedError();
    return answer;
}

BOOL FileOpenSaveDlgInternal::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    return TRUE;
}

void FileOpenSaveDlgInternal::OnInitDone()
{
    CFileDialog::OnInitDone();
    // The chooser exists only if DoModal requested the template, so a save dialog or one without
    // types stops here.
    CWnd* chooser = GetDlgItem(IDC_OPENAS_LIST);
    if (!chooser)
        return;
    int preset = -1;
    for (const CString& type : types) {
        // Cut to 99 characters, the most OnTypeChosen can read back with its limit of 100. A
        // longer type is therefore reported in its shortened form.
        CString shown = type.Left(kChooserTextLimit - 1);
        int index = static_cast<int>(chooser->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(shown))));
        if (type.CompareNoCase(presetType) == 0)
            preset = index;
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the preset does not reach resultType; only a choice
    // by the user does.
    if (preset >= 0)
        chooser->SendMessage(CB_SETCURSEL, preset);
    placeChooser();
}

void FileOpenSaveDlgInternal::OnTypeChosen()
{
    char text[kChooserTextLimit + 1] = {};
    if (CWnd* chooser = GetDlgItem(IDC_OPENAS_LIST))
        ::GetWindowTextA(chooser->m_hWnd, text, kChooserTextLimit);
    resultType = text;
}

void FileOpenSaveDlgInternal::OnSize(UINT nType, int cx, int cy)
{
    CFileDialog::OnSize(nType, cx, cy);
    placeChooser();
}

// Where the system dialog has its file-type list and label, further down.
void FileOpenSaveDlgInternal::placeChooser()
{
    CWnd* chooser = GetDlgItem(IDC_OPENAS_LIST);
    CWnd* label = GetDlgItem(IDC_OPENAS_LABEL);
    // This window is the template's child dialog; the system's list and label belong to its
    // parent.
    HWND system = ::GetParent(m_hWnd);
    HWND typeList = ::GetDlgItem(system, kFileTypeList);
    HWND typeLabel = ::GetDlgItem(system, kFileTypeLabel);
    if (!chooser || !label || !typeList || !typeLabel)
        return;
    int down = (m_ofn.Flags & OFN_HIDEREADONLY) ? 26 : 46;
    // Left edge and width follow the system control, while the height stays the control's own. The
    // rectangle is mapped from screen to child coordinates first, because SetWindowPos expects
    // those. A list at top 300 puts the chooser at 326, or at 346 when the read-only box is shown.
    for (auto [control, model] : {std::pair{chooser, typeList}, std::pair{label, typeLabel}}) {
        CRect place;
        ::GetWindowRect(model, &place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        CRect own;
        control->GetWindowRect(&own);
        control->SetWindowPos(nullptr, place.left, place.top + down, place.Width(), own.Height(), SWP_NOZORDER);
    }
}

} // namespace Mfc
} // namespace Zfw
