/*
 * Takes an older register file, a CSV target and, where the format needs it, a chip, and runs the
 * matching conversion. Each change of a box or of the chip ends in updateControls, which enables
 * OK only for input that passes the checks. A change of source also rebuilds the chip list first,
 * because its content depends on the kind of source. The list's items carry an index into m_chips,
 * or kPlaceholder where they name no chip, so m_chips must not change while the dialog is open.
 */
#include "ConvertDocumentDlg.h"

#include "ErrorText.h"
#include "RegisterSheetResources.h"

#include "RegisterSheet/DatabaseCalls.h"
#include "RegisterSheet/DocumentConverter.h"

#include "KavrelUtil/DatabaseQueries.h"

#include <afxdlgs.h>

#include <cstdlib>
#include <stdexcept>
#include <string.h>

namespace RegisterDocument {

namespace {

using ::RegisterSheet::DocumentConverter;

const char* const kSelectChip = "<select chip>";
const char* const kAutoDetect = "<auto-detect>";
// No index into m_chips can have this value, and read as a signed number it is -1, which convert
// refuses.
constexpr DWORD_PTR kPlaceholder = static_cast<DWORD_PTR>(-1);

const char* const kSourceFilter = "Kavrel 6 Register Files(*.Registers-Kavrel6)|*.Registers-Kavrel6|"
                                  "Kavrel 5 Register Files(*.Kavrel)|*.Kavrel|Kavrel 3.x Register Files(*.kvd)|*.kvd||";
const char* const kTargetFilter = "Comma-separated values Document(*.csv)|*.csv||";

struct PathParts {
    std::string drive;
    std::string folder;
    std::string name;
    std::string extension;
};

// Folders keep their trailing separator and extensions their dot, so the parts can simply be
// joined again: "C:\data\old.kvd" gives "C:", "\data\", "old" and ".kvd".
PathParts split(const CString& path)
{
    char drive[_MAX_DRIVE] = {};
    char folder[_MAX_DIR] = {};
    char name[_MAX_FNAME] = {};
    char extension[_MAX_EXT] = {};
    _splitpath(static_cast<const char*>(path), drive, folder, name, extension);
    return {drive, folder, name, extension};
}

bool equalNoCase(const std::string& left, const std::string& right)
{
    return _stricmp(left.c_str(), right.c_str()) == 0;
}

bool isFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // The failure value has all bits set, the directory bit included, so it must be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool needsChip(DocumentConverter::SourceKind kind)
{
    return kind == DocumentConverter::Text3 || kind == DocumentConverter::Xml5;
}

DocumentConverter::SourceKind kindOf(const CString& source)
{
    return DocumentConverter::sourceKindOf(static_cast<const char*>(source));
}

} // namespace

BEGIN_MESSAGE_MAP(ConvertDocumentDlg, CDialog)
    ON_EN_CHANGE(IDC_CONVERT_SOURCE, OnChangeSource)
    ON_EN_CHANGE(IDC_CONVERT_TARGET, OnChangeTarget)
    ON_BN_CLICKED(IDC_CONVERT_BROWSE_SOURCE, OnBrowseSource)
    ON_BN_CLICKED(IDC_CONVERT_BROWSE_TARGET, OnBrowseTarget)
    ON_CBN_SELCHANGE(IDC_CONVERT_CHIP, OnSelChangeChip)
END_MESSAGE_MAP()

ConvertDocumentDlg::ConvertDocumentDlg(CWnd* parent) : CDialog(IDD_CONVERT_DOCUMENT, parent)
{
    const CWaitCursor wait;
    try {
        KavrelUtil::GetPreloadedElectronicComponentObjects(m_chips);
    } catch (const _com_error&) {
        // Without a chip database only the formats that name their registers' chip convert.
        m_chips.clear();
    }
}

// UpdateData(TRUE) copies the boxes into m_source and m_target, and UpdateData(FALSE) copies them
// back. Handlers must read before they use the members and write after they change them.
void ConvertDocumentDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_CONVERT_SOURCE, m_sourceBox);
    DDX_Text(exchange, IDC_CONVERT_SOURCE, m_source);
    DDX_Control(exchange, IDC_CONVERT_TARGET, m_targetBox);
    DDX_Text(exchange, IDC_CONVERT_TARGET, m_target);
    DDX_Control(exchange, IDC_CONVERT_CHIP_LABEL, m_chipLabel);
    DDX_Control(exchange, IDC_CONVERT_CHIP, m_chipCombo);
}

BOOL ConvertDocumentDlg::OnInitDialog()
{
    // The base call attaches the control members through DoDataExchange, so the chip list can be
    // filled only after it.
    CDialog::OnInitDialog();
    fillChipList();
    UpdateData(TRUE);
    updateControls();
    return TRUE;
}

// May throw _com_error when the database object cannot be read; the filling loop in fillChipList
// then leaves that chip out.
std::string ConvertDocumentDlg::chipName(size_t index) const
{
    return ::RegisterSheet::db::ansi(::RegisterSheet::db::property(m_chips[index], L"Name"));
}

// An Xml6 source gets the single auto-detect item, Text3 and Xml5 get the chips, and any other
// kind leaves the list empty. A chip chosen earlier is selected again when the source changes;
// until there is a choice, the placeholder is offered as well.
void ConvertDocumentDlg::fillChipList()
{
    m_chipCombo.ResetContent();
    const DocumentConverter::SourceKind kind = kindOf(m_source);
    if (kind == DocumentConverter::Xml6) {
        // AddString returns where the item landed, which in a sorted list need not be the end, so
        // the data is set at that position.
        m_chipCombo.SetItemData(m_chipCombo.AddString(kAutoDetect), kPlaceholder);
        m_chipCombo.SetCurSel(0);
        return;
    }
    if (!needsChip(kind))
        return;
    if (m_chosenChip < 0)
        m_chipCombo.SetItemData(m_chipCombo.AddString(kSelectChip), kPlaceholder);
    for (size_t i = 0; i < m_chips.size(); ++i) {
        std::string name;
        try {
            name = chipName(i);
        } catch (const _com_error&) {
            continue;
        }
        // The item keeps the index into m_chips because positions can differ: if chip 1 has no
        // readable name, chip 2 still carries 2 although one item fewer stands before it.
        m_chipCombo.SetItemData(m_chipCombo.AddString(name.c_str()), static_cast<DWORD_PTR>(i));
    }
    if (m_chosenChip < 0) {
        m_chipCombo.SetCurSel(0);
        return;
    }
    for (int item = 0; item < m_chipCombo.GetCount(); ++item) {
        CString text;
        m_chipCombo.GetLBText(item, text);
        if (m_chipCombo.GetItemData(item) != kPlaceholder &&
            equalNoCase(static_cast<const char*>(text), chipName(static_cast<size_t>(m_chosenChip)))) {
            m_chipCombo.SetCurSel(item);
            return;
        }
    }
    // No item matches the earlier choice, so it is dropped. InsertString with -1 appends the
    // placeholder without sorting.
    m_chosenChip = -1;
    const int placeholder = m_chipCombo.InsertString(-1, kSelectChip);
    m_chipCombo.SetItemData(placeholder, kPlaceholder);
    m_chipCombo.SetCurSel(placeholder);
}

void ConvertDocumentDlg::updateControls()
{
    const bool chipNeeded = needsChip(kindOf(m_source));
    const bool sourceOk = isSourceValid();
    const bool targetOk = isTargetValid();
    // The chip is tested only for a valid source that needs one. Otherwise this stays true, and an
    // invalid source disables OK by itself.
    bool chipOk = true;
    if (sourceOk && chipNeeded) {
        const int selected = m_chipCombo.GetCurSel();
        chipOk = selected != CB_ERR && m_chipCombo.GetItemData(selected) != kPlaceholder;
    }
    m_chipLabel.EnableWindow(chipNeeded);
    m_chipCombo.EnableWindow(chipNeeded);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(sourceOk && targetOk && chipOk);
}

bool ConvertDocumentDlg::isSourceValid() const
{
    if (m_source.IsEmpty())
        return false;
    const DWORD attributes = GetFileAttributesA(static_cast<const char*>(m_source));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return kindOf(m_source) != DocumentConverter::Unknown;
}

bool ConvertDocumentDlg::isTargetValid() const
{
    if (m_target.IsEmpty())
        return false;
    const PathParts parts = split(m_target);
    const DWORD attributes = GetFileAttributesA(static_cast<const char*>(m_target));
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return !(attributes & FILE_ATTRIBUTE_DIRECTORY) && !parts.name.empty();
    // The error must be read before another system call replaces it. Only "not found" means that a
    // new file may be created here; a failure such as denied access refuses the target.
    const DWORD failure = GetLastError();
    if (failure != ERROR_FILE_NOT_FOUND && failure != ERROR_PATH_NOT_FOUND)
        return false;
    // The trailing separator is removed for the folder test, but a lone "\" stays: "C:\" is the
    // root, while "C:" would mean the current folder of that drive.
    std::string folder = parts.folder;
    if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    const std::string container = parts.drive + folder;
    // A bare file name has no container and is accepted, as targetPath puts it into the source's
    // folder.
    return !parts.name.empty() && (container.empty() || isFolder(container));
}

// Drive and folder are filled in separately. With the source "C:\data\old.kvd", the target
// "new.txt" becomes "C:\data\new.txt.csv" and "\out\new" becomes "C:\out\new.csv".
std::string ConvertDocumentDlg::targetPath() const
{
    const PathParts target = split(m_target);
    const PathParts source = split(m_source);
    std::string path = target.drive.empty() ? source.drive : target.drive;
    path += target.folder.empty() ? source.folder : target.folder;
    path += target.name + target.extension;
    if (!equalNoCase(target.extension, ".csv"))
        path += ".csv";
    return path;
}

void ConvertDocumentDlg::OnChangeSource()
{
    UpdateData(TRUE);
    fillChipList();
    updateControls();
}

void ConvertDocumentDlg::OnChangeTarget()
{
    // Nothing resets this mark: once the user has typed a target, choosing another source no
    // longer replaces it.
    m_targetEdited = true;
    UpdateData(TRUE);
    updateControls();
}

void ConvertDocumentDlg::OnBrowseSource()
{
    CFileDialog dialog(TRUE, ".kvd", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kSourceFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    m_source = dialog.GetPathName();
    // Only the name is proposed, such as "old.csv" for "C:\data\old.kvd"; targetPath adds the
    // source's drive and folder.
    if (!m_targetEdited)
        m_target = CString(split(m_source).name.c_str()) + ".csv";
    // MFC holds back control notifications during UpdateData, so OnChangeSource and OnChangeTarget
    // do not run here. The list and the buttons therefore need the two calls below, and
    // m_targetEdited stays false.
    UpdateData(FALSE);
    fillChipList();
    updateControls();
}

void ConvertDocumentDlg::OnBrowseTarget()
{
    CString initial = m_target;
    // While the target is still the proposed one, the dialog opens with the full path beside the
    // source instead of the bare name.
    if (!m_targetEdited) {
        const PathParts source = split(m_source);
        initial = m_source.IsEmpty() ? CString() : CString((source.drive + source.folder + source.name + ".csv").c_str());
    }
    CFileDialog dialog(FALSE, ".csv", initial.IsEmpty() ? nullptr : static_cast<const char*>(initial),
                       OFN_HIDEREADONLY | OFN_NOVALIDATE | OFN_EXPLORER, kTargetFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    m_target = dialog.GetPathName();
    // Accepting the proposed path does not count as an edit, so a later choice of source still
    // renames the target. The extension is not compared.
    if (!m_targetEdited) {
        const PathParts source = split(m_source);
        const PathParts chosen = split(m_target);
        if (!equalNoCase(source.drive, chosen.drive) || !equalNoCase(source.folder, chosen.folder) ||
            !equalNoCase(source.name, chosen.name))
            m_targetEdited = true;
    }
    UpdateData(FALSE);
    updateControls();
}

void ConvertDocumentDlg::OnSelChangeChip()
{
    const int selected = m_chipCombo.GetCurSel();
    m_chosenChip = selected == CB_ERR || m_chipCombo.GetItemData(selected) == kPlaceholder
                       ? -1
                       : static_cast<int>(m_chipCombo.GetItemData(selected));
    // Once a chip is chosen the placeholder goes, so it cannot be picked again. Items move up by
    // one, but m_chosenChip is an index into m_chips and stays right.
    if (m_chosenChip != -1 && m_chipCombo.GetCount() > 0 && m_chipCombo.GetItemData(0) == kPlaceholder)
        m_chipCombo.DeleteString(0);
    UpdateData(TRUE);
    updateControls();
}

void ConvertDocumentDlg::convert(const std::string& source, const std::string& target)
{
    const CWaitCursor wait;
    switch (kindOf(m_source)) {
    case DocumentConverter::Text3:
    case DocumentConverter::Xml5: {
        const int selected = m_chipCombo.GetCurSel();
        const long index = selected == CB_ERR ? -1 : static_cast<long>(static_cast<LONG_PTR>(m_chipCombo.GetItemData(selected)));
        // Catches both a missing selection and the placeholder, which arrive here as -1.
        if (index < 0 || index >= static_cast<long>(m_chips.size()))
            throw std::runtime_error("Internale error.");
        const _bstr_t uid = ::RegisterSheet::db::uidOf(m_chips[static_cast<size_t>(index)]);
        if (kindOf(m_source) == DocumentConverter::Text3)
            DocumentConverter::convertText3(source, target, uid);
        else
            DocumentConverter::convertXml5(source, target, uid);
        break;
    }
    case DocumentConverter::Xml6:
        // No chip is passed, because the registers' UIDs in the file lead to it.
        DocumentConverter::convertXml6(source, target, _bstr_t());
        break;
    default:
        throw std::runtime_error("Unknown source type");
    }
}

void ConvertDocumentDlg::OnOK()
{
    // The change handlers have already copied the boxes into the members, so they are used as they
    // are.
    const std::string source = static_cast<const char*>(m_source);
    const std::string target = targetPath();
    // The test uses the completed path, the one that will be written. Declining returns with the
    // dialog still open, so another target can be entered.
    if (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
        AfxMessageBox("Target file already exists.\nDo you want to overwrite it?", MB_OKCANCEL) != IDOK)
        return;
    try {
        convert(source, target);
    } catch (...) {
        std::string text;
        if (!currentExceptionText(text))
            text = "Unknown Error";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return;
    }
    CDialog::OnOK();
}

} // namespace RegisterDocument
