/*
 * Writes the top-level registers of a document to a file in an older format. exportDocument asks
 * for the file, lets exportPath complete its name, confirms an overwrite and passes the result of
 * exportEntries to writeExport. The dialog's filter index selects the format at each step through
 * formatOf, so kFilter and kFormats must list the formats in the same order.
 */
#include "DocumentExport.h"

#include "ErrorText.h"

#include <afxdlgs.h>

#include <boost/format.hpp>

#include <stdexcept>
#include <string.h>

namespace RegisterDocument {

namespace {

using ::RegisterSheet::DocumentConverter;

const char* const kFilter = "Kavrel 3.x Document(*.kvd)|*.kvd|Kavrel 5 Document(*.Kavrel)|*.Kavrel||";

struct Format {
    const char* extension; // without the dot
    void (*write)(const std::string&, const DocumentConverter::EntryList&);
};

const Format kFormats[] = {{"kvd", &DocumentConverter::writeText3}, {"Kavrel", &DocumentConverter::writeXml5}};

const Format& formatOf(int filterIndex)
{
    // The dialog counts filters from 1, so index 2 reads kFormats[1]. The upper limit has to grow
    // with the table.
    if (filterIndex < 1 || filterIndex > 2)
        throw std::runtime_error("Export not supported for specified document format.");
    return kFormats[filterIndex - 1];
}

std::string extensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    const size_t dot = path.find_last_of('.');
    // A dot before the last separator belongs to a folder: "C:\v1.2\regs" has no extension, while
    // "C:\v1.2\regs.kvd" has "kvd".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

} // namespace

DocumentConverter::EntryList exportEntries(const KavrelCtrls::RegisterEntryCollection& registers)
{
    KavrelCtrls::RegisterEntryCollection::Rows rows;
    registers.getTopLevelRegisterEntries(rows, false);
    DocumentConverter::EntryList entries;
    for (const auto& row : rows) {
        // A row without a register adds no entry, so the result can be shorter than the list of
        // rows.
        const ztk::auto_ptr<KavrelCtrls::Register>& reg = row->getRegister();
        if (!reg)
            continue;
        DocumentConverter::EntryPtr entry(new DocumentConverter::Entry);
        entry->object = IKV_DatabaseObjectPtr(reg->getDBObject().get(), false);
        entry->value = reg->getDynamicProperty("SavedValue", ztk::string()).c_str();
        entries.push_back(entry);
    }
    return entries;
}

// Another extension is kept and extended, not replaced: with filter 2, "regs.csv" becomes
// "regs.csv.Kavrel". With filter 1, "regs.KVD" stays as it is.
std::string exportPath(const std::string& chosen, int filterIndex)
{
    const Format& format = formatOf(filterIndex);
    if (_stricmp(extensionOf(chosen).c_str(), format.extension) == 0)
        return chosen;
    return chosen + "." + format.extension;
}

void writeExport(const std::string& path, int filterIndex, const DocumentConverter::EntryList& entries)
{
    formatOf(filterIndex).write(path, entries);
}

void exportDocument(CWnd* owner, const KavrelCtrls::RegisterEntryCollection& registers)
{
    // These rows only decide whether there is anything to export; exportEntries collects them
    // again after the dialog.
    KavrelCtrls::RegisterEntryCollection::Rows rows;
    registers.getTopLevelRegisterEntries(rows, false);
    if (rows.empty())
        return;
    CFileDialog dialog(FALSE, ".kvd", "", OFN_HIDEREADONLY | OFN_NOVALIDATE | OFN_EXPLORER, kFilter, owner);
    if (dialog.DoModal() != IDOK)
        return;
    try {
        const int filterIndex = static_cast<int>(dialog.m_ofn.nFilterIndex);
        const std::string path = exportPath(static_cast<const char*>(dialog.GetPathName()), filterIndex);
        // The dialog saw only the name as chosen, so the question about overwriting is asked here
        // for the completed path.
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
            AfxMessageBox((boost::format("File already exists:\r\n'%1%'\nDo you want to overwrite it?") % path).str().c_str(),
                          MB_OKCANCEL) != IDOK)
            return;
        writeExport(path, filterIndex, exportEntries(registers));
        AfxMessageBox((boost::format("Document has been converted and stored in file\r\n'%1%'.") % path).str().c_str(),
                      MB_OK);
    } catch (...) {
        std::string text;
        if (!currentExceptionText(text))
            text = "Unknown Error";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
    }
}

} // namespace RegisterDocument
