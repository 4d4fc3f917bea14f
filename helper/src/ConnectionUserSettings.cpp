// The connection settings dialog's user settings: the last chip and PC connector and whether
// the no-registers notice is wanted, kept in "<application data>\CKavrelHelper\Settings.xml".
#include "AnsiText.h"
#include "ConnectionSettingsDlg.h"
#include "ObjectModelCalls.h"

#include <KavrelUtil/Properties.h>
#include <cmn/ApplicationFolders.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

namespace CKavrel {
namespace {

// Creates the folder and caches the path for the rest of the process. The static is assigned last,
// so when the folder cannot be created the path stays empty and the next call tries again. A
// folder that already exists counts as success.
std::string settingsFilePathOnce()
{
    static std::mutex lock;
    static std::string path;
    const std::lock_guard<std::mutex> guard(lock);
    if (path.empty()) {
        const std::string folder = cmn::getKavrelApplicationDataFolderPath() + "\\CKavrelHelper";
        if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("Couln't create CKavrelHelper folder");
        path = folder + "\\Settings.xml";
    }
    return path;
}

// A failed HasValue call counts as an absent value.
bool hasValue(const IKV_SettingsPtr& settings, const wchar_t* name)
{
    VARIANT_BOOL present = VARIANT_FALSE;
    return SUCCEEDED(settings->HasValue(_bstr_t(name), &present)) && present == VARIANT_TRUE;
}

std::wstring valueOf(const IKV_SettingsPtr& settings, const wchar_t* name)
{
    BSTR value = nullptr;
    check(settings->GetValue(_bstr_t(name), &value), settings, IID_IKV_Settings);
    // The false argument attaches the returned BSTR instead of copying it, so the temporary frees
    // it.
    return textOf(_bstr_t(value, false));
}

} // namespace

ConnectionSettingsDlg::ConnectionSettingsDlg()
{
    CLSID settingsClass{};
    if (SUCCEEDED(CLSIDFromProgID(L"CKavrelHelper7.Settings", &settingsClass)))
        CoCreateInstance(settingsClass, nullptr, CLSCTX_INPROC_SERVER, IID_IKV_Settings,
                         reinterpret_cast<void**>(&m_settings));
    // The pointer is still empty when the class is not registered or cannot be created. Both end
    // as E_POINTER, so the other methods use m_settings without testing it.
    if (!m_settings)
        _com_issue_error(E_POINTER);
    // Loading comes first so that a stored choice, for example "false", is kept; the default
    // "true" is set only when the value is absent.
    loadSettings();
    if (!hasValue(m_settings, L"ShowNoRegsDlg")) {
        m_settings->SetValue(_bstr_t(L"ShowNoRegsDlg"), _bstr_t(L"true"));
        saveSettings();
    }
}

ConnectionSettingsDlg::~ConnectionSettingsDlg() = default;

void ConnectionSettingsDlg::loadSettings()
{
    try {
        const std::string path = settingsFilePathOnce();
        const DWORD attributes = GetFileAttributesA(path.c_str());
        // A missing file does not set m_settingsFileUnreadable, so a later save can create it.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return;
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that does not load is left alone: saving now would write an empty state over it.
        m_settingsFileUnreadable = !in.good() && !in.eof();
        if (!m_settingsFileUnreadable && FAILED(m_settings->LoadFromString(_bstr_t(text.c_str()))))
            m_settingsFileUnreadable = true;
    } catch (...) {
    }
}

void ConnectionSettingsDlg::saveSettings()
{
    // After a failed load, changes stay in memory and saves are skipped until a later loadSettings
    // reads the file.
    if (m_settingsFileUnreadable)
        return;
    try {
        const std::string path = settingsFilePathOnce();
        BSTR text = nullptr;
        if (FAILED(m_settings->SaveToString(&text)))
            return;
        const std::string bytes = ansiText(textOf(_bstr_t(text, false)));
        // Written whole under another name first, so a failed save keeps the old file.
        const std::string temporary = path + ".saving~";
        {
            // The enclosing block destroys the stream, which closes the file before MoveFileExA
            // renames it. The flush brings write errors out in good() while the old file is still
            // untouched.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << bytes;
            out.flush();
            if (!out.good())
                return;
        }
        if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
            DeleteFileA(temporary.c_str());
    } catch (...) {
    }
}

// Marks the first chip whose name equals the remembered one, then the first of its connections
// whose PC connector matches. The chip is marked before the connector is looked up, so an unknown
// connector or an exception there still leaves the chip selected. Marks already set on other
// records are not cleared.
void ConnectionSettingsDlg::preselectLast(CSD_ProjectData& entry)
{
    try {
        if (!hasValue(m_settings, L"LastChip"))
            return;
        const std::wstring lastChip = valueOf(m_settings, L"LastChip");
        for (const auto& chip : entry.chips) {
            if (chip->name != lastChip)
                continue;
            chip->selected = true;
            if (hasValue(m_settings, L"LastPcConnector")) {
                const std::wstring lastConnector = valueOf(m_settings, L"LastPcConnector");
                for (const auto& connection : chip->connections)
                    if (propertyOf(IKV_PropertiesPtr(connection->pcConnector), L"Name") == lastConnector) {
                        connection->selected = true;
                        break;
                    }
            }
            break;
        }
    } catch (...) {
    }
}

// Stores the same two texts that preselectLast compares, the chip's name and the connector's Name
// property, so both methods must change together. An exception while reading Name skips
// saveSettings, and the file keeps its previous content.
void ConnectionSettingsDlg::saveLast(const CSD_ChipData& chip, const CSD_ConnectionData& connection)
{
    try {
        m_settings->SetValue(_bstr_t(L"LastChip"), _bstr_t(chip.name.c_str()));
        m_settings->SetValue(_bstr_t(L"LastPcConnector"),
                             _bstr_t(propertyOf(IKV_PropertiesPtr(connection.pcConnector), L"Name").c_str()));
        saveSettings();
    } catch (...) {
    }
}

} // namespace CKavrel
