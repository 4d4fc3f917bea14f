/*
 * Keeps the log settings in four registry values. load() starts from the built-in defaults and
 * replaces them with what the key holds, writing a first-start value where one is missing; save()
 * writes all four back. Loading gets by without the key, saving throws. The stored file name is
 * taken as it is and checked only when logFilePath() builds the path.
 */
#include "LogSettings.h"

#include "ServerErrors.h"

#include <cmn/ApplicationFolders.h>

#include <windows.h>
#include <comdef.h>

#include <optional>

namespace CKavrel {
namespace {

// The settings key, created when missing, closed with the object.
class LogKey {
public:
    LogKey()
    {
        // A failure is kept as a null handle rather than thrown, so each user has to ask isOpen()
        // before reading or writing.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kLogSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &m_key, nullptr) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~LogKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    // A copy would close the same handle a second time.
    LogKey(const LogKey&) = delete;
    LogKey& operator=(const LogKey&) = delete;

    bool isOpen() const { return m_key != nullptr; }

    // A REG_SZ value (at most 2048 bytes), or nothing when absent or of another type.
    std::optional<std::wstring> text(const wchar_t* name) const
    {
        // The query may fill 1024 characters; the extra one stays zero. A longer value makes the
        // query fail and so counts as absent.
        wchar_t buffer[1024 + 1] = {};
        DWORD type = 0;
        DWORD size = 2048;
        if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            return std::nullopt;
        // The size comes back in bytes: "true" stored with its null gives 10, so 5 characters,
        // which the cut below brings down to 4.
        std::wstring value(buffer, size / sizeof(wchar_t));
        // The stored characters may or may not end with a null.
        if (const size_t end = value.find(L'\0'); end != std::wstring::npos)
            value.resize(end);
        return value;
    }

    std::optional<DWORD> number(const wchar_t* name) const
    {
        DWORD value = 0;
        DWORD type = 0;
        // Limits the query to four bytes, so a larger value of another type fails instead of
        // overrunning the variable.
        DWORD size = sizeof value;
        if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
            type != REG_DWORD)
            return std::nullopt;
        return value;
    }

    // The characters without a terminating null; the result is not checked.
    void setText(const wchar_t* name, const std::wstring& value) const
    {
        RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() * sizeof(wchar_t)));
    }

    void setNumber(const wchar_t* name, DWORD value) const
    {
        RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }

private:
    HKEY m_key = nullptr;
};

constexpr wchar_t kFileNameValue[] = L"LogFileName";
constexpr wchar_t kEnabledValue[] = L"Enabled";
constexpr wchar_t kErrorLevelValue[] = L"ErrorLevel";
constexpr wchar_t kTraceLevelValue[] = L"TraceLevel";

const wchar_t* enabledText(bool enabled)
{
    return enabled ? L"true" : L"false";
}

// A text value, or `fallback` written in its place when it is absent or of another type.
std::wstring textOrWrite(const LogKey& key, const wchar_t* name, const std::wstring& fallback)
{
    if (auto value = key.text(name))
        return *value;
    key.setText(name, fallback);
    return fallback;
}

int levelOrWriteZero(const LogKey& key, const wchar_t* name)
{
    // The DWORD is reinterpreted as signed: 0xFFFFFFFF reads as -1, and save() casts it back to
    // the same bits.
    if (auto value = key.number(name))
        return static_cast<int>(*value);
    key.setNumber(name, 0);
    return 0;
}

// A bare file name: no folder, drive or stream part, and not "." or "..".
bool isPlainFileName(const std::wstring& name)
{
    // Rejects "a\b.txt", "C:x.txt" and "x.txt:s" by their separators. The two dot names contain
    // none of these and so need their own tests.
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos;
}

} // namespace

// Passing the path through _bstr_t gives wide text whether the path is narrow or wide.
Settings::Settings()
    : logFolder(static_cast<const wchar_t*>(_bstr_t(cmn::getKavrelApplicationDataFolderPath().c_str())) +
                std::wstring(L"\\Logging\\"))
{
}

ztk::auto_ptr<Settings> Settings::load()
{
    ztk::auto_ptr<Settings> settings(new Settings);
    const LogKey key;
    // Returns the untouched defaults, logging on at level 1, whereas a newly created key gives
    // logging off at level 0.
    if (!key.isOpen())
        return settings;
    const std::wstring fileName = textOrWrite(key, kFileNameValue, settings->logFileName);
    // An empty stored name is skipped, so the default name stays in force while the registry keeps
    // its empty value.
    if (!fileName.empty())
        settings->logFileName = fileName;
    // The comparison is exact: "True" or "1" switches the log off just as "false" does.
    settings->enabled = textOrWrite(key, kEnabledValue, enabledText(false)) == L"true";
    settings->errorLevel = levelOrWriteZero(key, kErrorLevelValue);
    settings->traceLevel = levelOrWriteZero(key, kTraceLevelValue);
    return settings;
}

void Settings::save() const
{
    const LogKey key;
    if (!key.isOpen())
        throw ESettings(errors::settingsRegistry);
    key.setText(kFileNameValue, logFileName);
    key.setNumber(kTraceLevelValue, static_cast<DWORD>(traceLevel));
    key.setNumber(kErrorLevelValue, static_cast<DWORD>(errorLevel));
    key.setText(kEnabledValue, enabledText(enabled));
}

std::wstring Settings::logFilePath() const
{
    // Only the path uses the replacement; logFileName keeps the stored text, and save() would
    // write that text back. For "..\x.txt" the path ends in "\Logging\ckavrellog.txt".
    return logFolder + (isPlainFileName(logFileName) ? logFileName : std::wstring(kDefaultLogFileName));
}

} // namespace CKavrel
