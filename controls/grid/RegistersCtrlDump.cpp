// The register dump: a text file of every group of the shown collection with its registers and
// their bit fields, each with its name and value as stored, hidden rows included.
#include "grid/RegistersCtrl.h"

#include <afxdlgs.h>

namespace KavrelCtrls {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr DWORD kDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
constexpr char kFilter[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";

// The value-side property, else the database one, else the fallback.
ztk::string propertyText(const Register& reg, const char* name, const char* fallback)
{
    if (reg.hasDynamicProperty(name))
        return reg.getDynamicProperty(name, ztk::string());
    if (reg.hasDatabaseProperty(name))
        return reg.getDatabaseProperty(name, ztk::string());
    return fallback;
}

void appendRowLine(ztk::string& text, const char* indent, const RegisterEntry& row)
{
    const Register& reg = *row.getRegister();
    text += indent;
    text += propertyText(reg, "Name", "NoName");
    text += "\t";
    text += propertyText(reg, "Value", RegistersCtrl::notReadText);
    text += kLineEnd;
}

ztk::string folderOf(const ztk::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == ztk::string::npos ? ztk::string(".") : ztk::string(path.substr(0, slash + 1));
}

// Removes the file when it goes, unless kept.
class TemporaryFile {
public:
    explicit TemporaryFile(ztk::string path) : m_path(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (!m_kept)
            DeleteFileA(m_path.c_str());
    }
    const ztk::string& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    ztk::string m_path;
    bool m_kept = false;
};

} // namespace

// A register never read has no value: the dump says so rather than show a number.
const char* const RegistersCtrl::notReadText = "(not read)";

ztk::string RegistersCtrl::registerDumpText(const ztk::string& header)
{
    ztk::string text = header + kLineEnd;
    for (const ztk::auto_ptr<RegisterEntryGroup>& group : getCollection().getGroups()) {
        text += group->get_name() + kLineEnd;
        Rows rows;
        group->get_registers(rows, true, false);
        for (const Row& row : rows) {
            appendRowLine(text, "\t", *row);
            if (row->hasSubRegisters())
                for (const Row& field : row->getSubRegisters())
                    appendRowLine(text, "\t\t", *field);
        }
    }
    return text;
}

bool RegistersCtrl::replaceFileWith(const ztk::string& path, const ztk::string& text)
{
    char temporary[MAX_PATH] = {};
    if (!GetTempFileNameA(folderOf(path).c_str(), "kvd", 0, temporary))
        return false;
    TemporaryFile file(temporary);
    {
        CFile out;
        if (!out.Open(file.path().c_str(), CFile::modeCreate | CFile::modeWrite))
            return false;
        out.Write(text.data(), static_cast<UINT>(text.size()));
        out.Close();
    }
    if (!MoveFileExA(file.path().c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    file.keep();
    return true;
}

void RegistersCtrl::OnRegisterDump(ztk::string header)
{
    CFileDialog dialog(FALSE, "*.txt", nullptr, kDialogFlags, kFilter, nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    const ztk::string path(static_cast<LPCSTR>(dialog.GetPathName()));
    // Collected in full before the chosen file is touched.
    const ztk::string text = registerDumpText(header);
    replaceFileWith(path, text);
}

} // namespace KavrelCtrls
