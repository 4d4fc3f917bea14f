/*
 * Turns a register or bit field of the chip database into an HTML page and stores it in one
 * temporary file shared by the process. generateHelpPage picks a generator by the object's type,
 * the generator reads the records, checks the help template and fills a string, and writePage puts
 * that string into the file. The file's path is made when a generator is constructed, so writePage
 * gives no path before that. One mutex guards both the path and the file.
 */
#include "HelpGenerator.h"

#include "DatabaseCalls.h"
#include "HtmlText.h"

#include <cmn/ApplicationFolders.h>
#include <cmn/MemoryMappedFile.h>
#include <kcl/Conversions.h>
#include <ztk/exception.h>

#include <comdef.h>

#include <exception>
#include <mutex>

namespace RegisterHint {

namespace {

// Guards g_pagePath and the file of pageFile(). It is not recursive, so code holding it must not
// construct a generator or call pagePath().
std::mutex g_pageLock;
std::string g_pagePath;

// The one page file writer of the process.
cmn::MemoryMappedFile& pageFile()
{
    static cmn::MemoryMappedFile file;
    return file;
}

std::string newPagePath()
{
    std::string folder;
    try {
        folder = cmn::getKavrelApplicationTempFolderPath();
    } catch (const std::exception&) {
        // An empty path is not final: the next generator constructed tries again.
        return {};
    }
    if (folder.empty())
        return {};
    const _bstr_t guid(kcl::createGuidString().c_str());
    return folder + "\\" + static_cast<const char*>(guid) + ".html";
}

const char* const kDescriptionCell = "<td style=\"font-family: Arial; font-size: 8pt; padding-left: 5px;\">";
const char* const kTableStart = "<table border=\"1\" width=\"100%\" cellspacing=\"0\">";

std::string cell(const char* start, const std::string& text)
{
    return start + escapeDatabaseText(text) + "</td>";
}

std::string headerCell(const char* width, const std::string& text)
{
    return std::string("<td width=\"") + width + "\" style=\"font: bold 14pt Arial; text-align: center;\">" +
           escapeDatabaseText(text) + "</td>";
}

std::string columnTitle(const char* width, const char* text)
{
    return std::string("<td width=\"") + width + "\" style=\"font: bold 9pt Arial; text-align: center;\">" + text +
           "</td>";
}

} // namespace

HelpGenerator::HelpGenerator()
{
    const std::lock_guard<std::mutex> guard(g_pageLock);
    if (g_pagePath.empty())
        g_pagePath = newPagePath();
}

HelpGenerator::~HelpGenerator() = default;

void HelpGenerator::generate(const IKV_DatabaseObjectPtr&, std::string& page)
{
    page.clear();
}

std::string HelpGenerator::pagePath()
{
    const std::lock_guard<std::mutex> guard(g_pageLock);
    return g_pagePath;
}

// An empty page is written like a full one and its path is returned, so a path does not prove that
// there is content.
std::string HelpGenerator::writePage(const std::string& page)
{
    const std::lock_guard<std::mutex> guard(g_pageLock);
    if (g_pagePath.empty())
        return {};
    cmn::MemoryMappedFile& file = pageFile();
    try {
        if (file.path().empty())
            file.open(g_pagePath, cmn::MemoryMappedFile::CreateTruncate, page.size());
        file.set_pos(0);
        file.write(page.data(), page.size());
        file.close();
        return g_pagePath;
    } catch (const std::exception&) {
        // The writer is static and outlives this call, so it is closed after a failure too.
        file.close();
        return {};
    }
}

void RegisterHintGenerator::generate(const IKV_DatabaseObjectPtr& registerObject, std::string& page)
{
    RegisterInfo info;
    info.read(registerObject);
    page = generatesPages(info.helpTemplate) ? writeHtml(info) : std::string();
}

// Every text from the database goes through escapeDatabaseText; just the fixed markup and the
// column titles are added raw.
std::string RegisterHintGenerator::writeHtml(const RegisterInfo& info)
{
    std::string html = "<html><head><title>" + escapeDatabaseText(info.name) + "</title></head><body>";
    html += kTableStart;
    html += "<tr style=\"background-color: #C0C0C0;\">";
    html += headerCell("20%", info.address) + headerCell("60%", info.name) + headerCell("20%", info.accessMode);
    html += "</tr><tr><td colspan=\"3\" style=\"font-family: Arial; font-size: 8pt; padding-left: 5px;\">" +
            escapeDatabaseText(info.description) + "</td>";
    html += "</tr></table>";
    html += kTableStart;
    html += "<tr>" + columnTitle("10%", "BIT") + columnTitle("25%", "BIT NAME") + columnTitle("65%", "FUNCTION") + "</tr>";
    // One row per bit field, in the order that RegisterInfo::read left; without bit fields the
    // table keeps its title row alone.
    for (const auto& bitfield : info.bitfields) {
        html += "<tr valign=\"top\">";
        html += cell("<td style=\"font-family: Arial; font-size: 9pt; text-align: center;\">", bitfield->bits);
        html += cell(kDescriptionCell, bitfield->name) + cell(kDescriptionCell, bitfield->description);
        html += "</tr>";
    }
    html += "</table></body></html>";
    return html;
}

void BitfieldHelpGenerator::generate(const IKV_DatabaseObjectPtr& bitfield, std::string& page)
{
    BitfieldInfo info;
    info.read(bitfield);
    page.clear();
    if (!generatesPages(info.helpTemplate))
        return;
    if (!info.registerObject)
        _com_issue_error(E_POINTER);
    // The register's generator checks its own template as well, so a bit field's page needs both
    // the "Bitfield" and the "Register" template to allow it.
    RegisterHintGenerator().generate(info.registerObject, page);
}

std::string generateHelpPage(IKV_DatabaseObjectPtr object)
{
    if (!object)
        return {};
    try {
        const std::string type = propertyOrEmpty(object, L"ObjectType");
        std::string page;
        // Another type matches neither branch: the page stays empty and is still written, and the
        // result is the file's path if a generator has already made one.
        if (type == "Register")
            RegisterHintGenerator().generate(object, page);
        else if (type == "Bitfield")
            BitfieldHelpGenerator().generate(object, page);
        return HelpGenerator::writePage(page);
    } catch (const _com_error&) {
    } catch (const std::exception&) {
    } catch (const ztk::exception&) {
    }
    return {};
}

} // namespace RegisterHint
