// The register dump: a text file of every group of the shown collection with its registers and
// their bit fields, each with its name and value as stored, hidden rows included.
#include "grid/RegistersCtrl.h"

#include <afxdlgs.h>

#include "kcl/Exception.h"
#include "kcl/FileIO.h"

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
    try {
        kcl::replaceFile(_bstr_t(path.c_str()), reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<unsigned long>(text.size()));
        return true;
    } catch (const kcl::EKCL&) {
        return false;
    }
}

void RegistersCtrl::OnRegisterDump(ztk::string header)
{
    CFileDialog dialog(FALSE, "*.txt", nullptr, kDialogFlags, kFilter, nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    const ztk::string path(static_cast<LPCSTR>(dialog.GetPathName()));
    // Collected in full before the chosen file is touched.
    const ztk::string text = registerDumpText(header);
    if (!replaceFileWith(path, text))
        AfxMessageBox((ztk::string(kcl::EKCL::cannotCreateFile().what()) + "\n" + path).c_str(), MB_ICONWARNING);
}

} // namespace KavrelCtrls
