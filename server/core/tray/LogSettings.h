// The server log's settings, kept per user under HKEY_CURRENT_USER\Software\Halvex\CKavrel\Log.
#pragma once

#include <ztk/auto_ptr.h>
#include <ztk/ref_obj.h>

#include <string>

namespace CKavrel {

inline constexpr wchar_t kLogSettingsKey[] = L"Software\\Halvex\\CKavrel\\Log";
inline constexpr wchar_t kDefaultLogFileName[] = L"ckavrellog.txt";

class Settings : public ztk::ref_obj {
public:
    // The values of the key, each missing (or mistyped) one written back with its first-start
    // value ("false", levels 0). Without access to the key: the defaults (on, levels 1).
    static ztk::auto_ptr<Settings> load();
    // Throws ESettings "Cannot access the Windows registry." when the key cannot be opened.
    void save() const;

    // The log file: the file name inside the log folder. A name that would leave the folder
    // (a path, "..", a drive) is replaced by the default name.
    std::wstring logFilePath() const;

    int errorLevel = 1;
    int traceLevel = 1;
    bool enabled = true;
    std::wstring logFileName = kDefaultLogFileName;
    // The application data folder followed by "\Logging\".
    std::wstring logFolder;

private:
    Settings();
};

} // namespace CKavrel
