/*
 * Downloads a small version file, compares it with the installed program and databases, and shows
 * a dialog when they differ. run enters a COM apartment, calls check and turns exceptions into a
 * message box; a failed download ends the check silently. The program comes first: the databases
 * are looked at only when its version matches the published one. The settings store the last
 * published numbers beside the two "don't show" flags, so a flag set by the user lasts until a new
 * number appears.
 */
#include "UpdateCheck.h"

#include <comdef.h>

#include <exception>
#include <vector>

#include "ErrorTexts.h"
#include "IniFile.h"
#include "KavrelUtil/ObjectModel.h"
#include "ShellServices.h"
#include "UpdateDlg.h"
#include "VersionText.h"
#include "cmn/ApplicationFolders.h"
#include "kcl/ScopedCoInitialize.h"

namespace UpdateCheck {
namespace {

constexpr UINT kChunk = 32768;
const char* const kErrorHead = "Error while checking for Kavrel software update.\n";

using Settings = ztk::auto_ptr<FrameCommon::IAppSettings>;

// A missing setting reads as an empty string, so callers can compare the text directly.
std::string setting(const Settings& settings, const char* name)
{
    const ztk::string key(name);
    return settings->hasValue(key) ? std::string(settings->getValue(key).c_str()) : std::string();
}

void setSetting(const Settings& settings, const std::string& name, const std::string& value)
{
    settings->setValue(ztk::string(name.c_str()), ztk::string(value.c_str()));
}

std::string read(IniFile& ini, const char* section, const std::string& key)
{
    return std::string(ini.readString(ztk::string(section), ztk::string(key.c_str())).c_str());
}

// The downloaded file, removed when the check ends.
class DownloadedFile {
public:
    explicit DownloadedFile(std::string path) : path(std::move(path)) {}
    // Runs on each way out of check, also after an exception. If the failed download has already
    // removed the file, the call just fails without effect.
    ~DownloadedFile() { ::DeleteFileA(path.c_str()); }
    DownloadedFile(const DownloadedFile&) = delete;
    DownloadedFile& operator=(const DownloadedFile&) = delete;
    const std::string path;
};

// MFC throws exceptions as pointers that the catcher has to free. Nothing of that kind may leave
// here, as a destructor calls this function.
void closeQuietly(CFile& file)
{
    try {
        file.Close();
    } catch (CException* error) {
        error->Delete();
    }
}

// The transfer itself: false when the address gives nothing or no HTTP 200.
bool transfer(CInternetSession& session, const std::string& address, CFile& local)
{
    // The flags ask for the file from the server instead of the cache, and for its bytes
    // unchanged.
    std::unique_ptr<CInternetFile> remote(
        session.OpenURL(address.c_str(), 1, INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_BINARY));
    if (!remote)
        return false;
    // Declared after remote, so the file is closed before the pointer deletes it, on the early
    // returns too.
    struct Closed {
        CInternetFile& file;
        ~Closed() { closeQuietly(file); }
    } closed{*remote};
    // Only an HTTP file has a status code; a file from another kind of address skips this test.
    if (auto* http = dynamic_cast<CHttpFile*>(remote.get())) {
        DWORD status = 0;
        if (!http->QueryInfoStatusCode(status) || status != HTTP_STATUS_OK)
            return false;
    }
    // The length comes from the end position, and reading then starts again at the front. A length
    // of 0 skips the loop and counts as success with an empty file.
    const ULONGLONG length = remote->SeekToEnd();
    remote->SeekToBegin();
    std::vector<char> buffer(kChunk);
    for (ULONGLONG done = 0; done < length;) {
        // A length of 70000 is asked for as 32768, 32768 and 4464 bytes. Read may return fewer, so
        // done grows by what really came.
        const UINT wanted = static_cast<UINT>(length - done < kChunk ? length - done : kChunk);
        const UINT got = remote->Read(buffer.data(), wanted);
        // The data ended before the expected length: the transfer fails, so that a partial file is
        // not evaluated.
        if (got == 0)
            return false;
        local.Write(buffer.data(), got);
        done += got;
    }
    return true;
}

// The published numbers of the databases that differ from the installed ones; the settings of
// the databases updated, and dbDontShow cleared for a newly published number.
std::vector<DatabaseRecord> outdatedDatabases(IniFile& ini, const Settings& settings, bool& dbDontShow)
{
    IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    if (!database)
        _com_issue_error(E_POINTER);
    _variant_t filter;
    {
        // The filter is an array of a name followed by its value. SafeArrayPutElement stores
        // copies, so the two local variants can go at the end of the block.
        SAFEARRAY* pair = SafeArrayCreateVector(VT_VARIANT, 0, 2);
        LONG index = 0;
        _variant_t name("ObjectType");
        _variant_t value("DatabaseInfo");
        SafeArrayPutElement(pair, &index, &name);
        index = 1;
        SafeArrayPutElement(pair, &index, &value);
        // Setting the type and the pointer by hand gives the array to the variant, which destroys
        // it with filter.
        filter.vt = VT_ARRAY | VT_VARIANT;
        filter.parray = pair;
    }
    SAFEARRAY* found = nullptr;
    ErrorTexts::check(database->FindObjects(filter.parray, &found), database, __uuidof(IKV_Database));
    struct Destroyed {
        SAFEARRAY* array;
        ~Destroyed()
        {
            if (array)
                SafeArrayDestroy(array);
        }
    } destroyed{found};

    std::vector<DatabaseRecord> records;
    LONG lower = 0;
    // These bounds make the loop below run zero times when the search returned no array.
    LONG upper = -1;
    if (found) {
        SafeArrayGetLBound(found, 1, &lower);
        SafeArrayGetUBound(found, 1, &upper);
    }
    for (LONG index = lower; index <= upper; ++index) {
        _variant_t element;
        ErrorTexts::check(SafeArrayGetElement(found, &index, &element), nullptr, GUID_NULL);
        IKV_DatabaseObjectPtr object(element);
        // A property that is missing and one that is empty both give an empty string, so neither
        // equals "true" or a published number.
        const auto property = [&object](const char* name) {
            BSTR raw = nullptr;
            if (FAILED(object->GetProperty(_bstr_t(name), &raw)))
                return std::string();  // a property the object does not have
            const _bstr_t value(raw, false);
            return value.length() ? std::string(static_cast<const char*>(value)) : std::string();
        };
        if (property("NoRegisters") == "true")
            continue;
        BSTR rawUid = nullptr;
        ErrorTexts::check(object->get_Uid(&rawUid), object, __uuidof(IKV_DatabaseObject));
        const _bstr_t uidText(rawUid, false);
        const std::string uid = uidText.length() ? static_cast<const char*>(uidText) : "";
        // The object's uid is the key in the version file. Without a number there, the database is
        // left out.
        const std::string published = VersionText::databaseNumber(read(ini, "databases", uid));
        if (published.empty())
            continue;
        // The texts are compared for equality alone, so a published number that is lower than the
        // installed one counts as a difference as well.
        if (published == property("DatabaseVersion"))
            continue;
        const std::string file = property("FilePath");
        const size_t slash = file.find_last_of("/\\");
        const size_t dot = file.find_last_of('.');
        // The record gets the file name without folder and extension: for "data/parts.db" the
        // slash is at 4 and the dot at 10, which gives the 5 characters "parts". A dot inside a
        // folder name does not count, as it has to follow the last slash.
        if (slash != std::string::npos && dot != std::string::npos && dot > slash)
            records.push_back({file.substr(slash + 1, dot - slash - 1), published});
        // The uid is also the name of the setting that remembers the last number seen. One new
        // number clears the single flag, and with it the dialog is shown again for the whole list.
        if (setting(settings, uid.c_str()) != published) {
            dbDontShow = false;
            setSetting(settings, "DontShowDbUpdate", "false");
            setSetting(settings, uid, published);
        }
    }
    return records;
}

void check(Zcm::Version version)
{
    DownloadAgent agent;
    // Declared before ini, so the file is deleted after the reader is gone.
    DownloadedFile downloaded(cmn::getKavrelApplicationTempFolderPath() + "\\version.ini");
    if (!downloadVersionFile(agent, versionFileAddress(), downloaded.path))
        return;
    IniFile ini;
    ini.setPath(ztk::string(downloaded.path.c_str()));
    // Stops the check for content that is not a version file, such as a web page delivered with
    // status 200.
    if (!ini.hasSection(ztk::string("kavrel")))
        return;
    const Settings settings = ShellServices::appSettings();
    bool dontShow = setting(settings, "DontShowUpdate") == "true";
    const std::string published = read(ini, "kavrel", "version");
    // A number not seen before cancels an earlier "don't show". It is saved at once, because the
    // branch for a differing version returns before the later save.
    if (setting(settings, "UpdateVersion") != published) {
        dontShow = false;
        setSetting(settings, "DontShowUpdate", "false");
        setSetting(settings, "UpdateVersion", published);
        settings->save();
    }
    const std::string installedShort = VersionText::shortVersion(VersionText::fullText(version));
    // The full texts decide; the short forms are just for display. A negative result means that
    // the published version is the older one.
    const int compared = VersionText::compareVersions(published, VersionText::fullText(version));
    // An older published version counts as a downgrade only when the file says so too.
    const bool downgrade = compared < 0 && read(ini, "kavrel", "downgrade") == "true";
    ShellResources shell;
    if (compared != 0) {
        if (!dontShow) {
            UpdateDlg dialog(installedShort, VersionText::shortVersion(published), read(ini, "kavrel", "InfoURL"),
                             compared < 0, downgrade);
            dialog.DoModal();
        }
        // Leaves even when the dialog was suppressed: database numbers are not compared while the
        // program versions differ.
        return;
    }
    if (dontShow || !ini.hasSection(ztk::string("databases")))
        return;
    // Read before the call, which takes the flag by reference and clears it when a new database
    // number turns up.
    bool dbDontShow = setting(settings, "DontShowDbUpdate") == "true";
    const std::vector<DatabaseRecord> records = outdatedDatabases(ini, settings, dbDontShow);
    // Keeps the numbers and the flag that outdatedDatabases has set, whether or not a dialog
    // follows.
    settings->save();
    if (!records.empty() && !dbDontShow) {
        UpdateDbDlg dialog(installedShort, read(ini, "databases", "InfoURL"), records);
        dialog.DoModal();
    }
}

void showError(const std::string& detail)
{
    ::MessageBoxA(nullptr, (kErrorHead + detail).c_str(), nullptr, MB_OK);
}

} // namespace

DownloadAgent::DownloadAgent() : CInternetSession(nullptr, 1, PRE_CONFIG_INTERNET_ACCESS, nullptr, nullptr, 0)
{
    // The times are in milliseconds: 30 seconds to connect, 5 to send and 60 to receive. Being set
    // on the session, they hold for the files it opens afterwards.
    SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 30000);
    SetOption(INTERNET_OPTION_SEND_TIMEOUT, 5000);
    SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 60000);
    SetOption(INTERNET_OPTION_CONNECT_BACKOFF, 500);
    SetOption(INTERNET_OPTION_CONNECT_RETRIES, 5);
}

std::string versionFileAddress()
{
    std::string server = kDefaultServer;
    // The default server stays when the setting is empty or the settings cannot be read.
    try {
        const Settings settings = ShellServices::appSettings();
        const std::string configured = setting(settings, kServerSetting);
        if (!configured.empty())
            server = configured;
    } catch (...) {
    }
    // Trailing slashes go before the fixed path is added: "host//" becomes "host".
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    return server + kVersionFilePath;
}

bool downloadVersionFile(CInternetSession& session, const std::string& address, const std::string& path)
{
    CFile local;
    // Open reports failure by its result, not by an exception. An existing file of that name is
    // emptied.
    if (!local.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::osSequentialScan))
        return false;
    bool done = false;
    try {
        // MFC exceptions and others alike count as a failed download, so done stays false.
        done = transfer(session, address, local);
    } catch (CException* error) {
        error->Delete();
    } catch (...) {
    }
    // The file has to be closed first: Windows refuses to delete it while this handle is open.
    closeQuietly(local);
    if (!done)
        ::DeleteFileA(path.c_str());
    return done;
}

void run(Zcm::Version version)
{
    // Outside the try block, so the COM objects made in check are released before the apartment is
    // left.
    kcl::ScopedCoInitialize apartment(COINIT_MULTITHREADED);
    try {
        check(version);
    } catch (const _com_error& error) {
        // An error without a description is shown by the text for its HRESULT. _com_error does not
        // derive from std::exception, so it needs this handler of its own.
        const _bstr_t description = error.Description();
        showError(description.length() ? std::string(static_cast<const char*>(description))
                                       : ErrorTexts::hresultText(error.Error()));
    } catch (const std::exception& error) {
        showError(error.what());
    } catch (...) {
        // Also reached by MFC exceptions, which are thrown as pointers and match neither handler
        // above.
        showError("Unknown error");
    }
}

} // namespace UpdateCheck
