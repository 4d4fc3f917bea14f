/*
 * Keeps the application's named settings in a COM object and moves them between it and an XML
 * file. The SettingsFile functions create the object, work out the file's path, and load or save
 * the content. ImpIAppSettings forwards each operation to the object shared through the factory
 * and turns failed HRESULTs into _com_error. Changes reach the disk only through save, which
 * reports nothing to its caller. Text passes through _bstr_t, which converts between char strings
 * and BSTRs in the ANSI code page.
 */
#include "AppSettings.h"

#include <direct.h>

#include <mutex>
#include <stdexcept>

#include "FrameCommon/Event.h"
#include "LogoClassFactory.h"
#include "cmn/ApplicationFolders.h"
#include "kcl/FileIO.h"
#include "kcl/Log.h"

namespace SettingsFile {
namespace {

const wchar_t* const kProgId = L"CKavrelHelper7.Settings";
const char* const kFolderName = "KavrelApp";
const char* const kFileName = "Settings.xml";

bool isFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set and would pass the directory test, so it is ruled
    // out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void check(HRESULT hr, IKV_Settings* settings)
{
    // Success codes other than S_OK pass as well. On failure the object is asked for its error
    // information, so the _com_error can carry the object's own description.
    if (FAILED(hr))
        _com_issue_errorex(hr, settings, IID_IKV_Settings);
}

void trace(const char* what, const std::string& path)
{
    kcl::Log::error(3, (std::string(what) + ": " + path).c_str());
}

} // namespace

kcl::GIT_Ptr<IKV_Settings> createSettingsObject()
{
    try {
        // COM must be initialised on the calling thread; otherwise the creation fails and the
        // caller gets an empty holder.
        CLSID clsid{};
        if (FAILED(CLSIDFromProgID(kProgId, &clsid)))
            return {};
        IUnknown* created = nullptr;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, reinterpret_cast<void**>(&created))))
            return {};
        // Passing false takes over the reference CoCreateInstance returned without adding another,
        // so it is released on every way out.
        const FrameCommon::UnknownPtr object(created, false);
        OleRun(object);
        IKV_SettingsPtr settings;
        if (FAILED(object->QueryInterface(IID_IKV_Settings, reinterpret_cast<void**>(&settings))) || !settings)
            return {};
        return kcl::GIT_Ptr<IKV_Settings>(settings);
    } catch (const std::exception&) {
        return {};
    }
}

std::string pathIn(const std::string& dataFolder)
{
    // For "C:\Data" the result is "C:\Data\KavrelApp\Settings.xml". _mkdir makes one level only,
    // so the data folder itself must exist. A plain file named KavrelApp is not a folder, so
    // _mkdir is tried, fails, and the function throws.
    const std::string folder = dataFolder + "\\" + kFolderName;
    if (!isFolder(folder) && _mkdir(folder.c_str()) != 0)
        throw std::runtime_error("Couln't create KavrelApp folder");
    return folder + "\\" + kFileName;
}

std::string path()
{
    // The GUI thread and the update check both ask; a failed attempt is tried again next time.
    static std::mutex lock;
    static std::string cached;
    std::lock_guard<std::mutex> guard(lock);
    // If pathIn throws, cached stays empty, which is what lets the next call try again. Once it is
    // filled, the folder is no longer checked or recreated.
    if (cached.empty())
        cached = pathIn(cmn::getKavrelApplicationDataFolderPath());
    return cached;
}

void load(IKV_Settings* settings, const std::string& path)
{
    try {
        if (!settings)
            return;
        const std::shared_ptr<kcl::buffer> content = kcl::readFile(path.c_str());
        // The string takes exactly size bytes and adds the terminating zero that the _bstr_t
        // constructor relies on.
        const std::string text(reinterpret_cast<const char*>(content->data()), content->size());
        check(settings->LoadFromString(_bstr_t(text.c_str())), settings);
    } catch (...) {
        // The settings stay empty.
    }
}

void save(IKV_Settings* settings, const std::string& path)
{
    try {
        if (!settings)
            return;
        BSTR xml = nullptr;
        // A failure here throws before the file is touched, so the old file stays and only the log
        // tells of it.
        check(settings->SaveToString(&xml), settings);
        // The _bstr_t takes ownership of xml and frees it, even when the write throws.
        const _bstr_t text(xml, false);
        // An empty result may be a null BSTR, which _bstr_t converts to a null pointer. The length
        // test replaces it with "", so strlen gets a valid string and an empty file is written.
        const char* bytes = text.length() ? static_cast<const char*>(text) : "";
        kcl::replaceFile(path.c_str(), reinterpret_cast<const unsigned char*>(bytes),
                         static_cast<unsigned long>(strlen(bytes)));
    } catch (...) {
        trace("The application settings could not be saved", path);
    }
}

} // namespace SettingsFile

ImpIAppSettings::ImpIAppSettings(const ztk::auto_ptr<LogoClassFactory>& factory) : factory(factory) {}

ImpIAppSettings::~ImpIAppSettings() = default;

// Fetches the shared object anew for each operation. The false argument takes over a reference, so
// settingsObject has to hand out one that belongs to the caller; the returned smart pointer
// releases it when the operation ends.
IKV_SettingsPtr ImpIAppSettings::object() const
{
    IKV_Settings* settings = factory->settingsObject();
    if (!settings)
        _com_issue_error(E_POINTER);
    return IKV_SettingsPtr(settings, false);
}

void ImpIAppSettings::setValue(const ztk::string& name, const ztk::string& value)
{
    const IKV_SettingsPtr settings = object();
    SettingsFile::check(settings->SetValue(_bstr_t(name.c_str()), _bstr_t(value.c_str())), settings);
}

ztk::string ImpIAppSettings::getValue(const ztk::string& name)
{
    const IKV_SettingsPtr settings = object();
    BSTR value = nullptr;
    SettingsFile::check(settings->GetValue(_bstr_t(name.c_str()), &value), settings);
    // Owns the BSTR the object returned and frees it after the text has been copied into the
    // result.
    const _bstr_t text(value, false);
    return text.length() ? static_cast<const char*>(text) : "";
}

bool ImpIAppSettings::hasValue(const ztk::string& name)
{
    const IKV_SettingsPtr settings = object();
    VARIANT_BOOL present = VARIANT_FALSE;
    SettingsFile::check(settings->HasValue(_bstr_t(name.c_str()), &present), settings);
    return present == VARIANT_TRUE;
}

void ImpIAppSettings::removeValue(const ztk::string& name)
{
    const IKV_SettingsPtr settings = object();
    SettingsFile::check(settings->RemoveValue(_bstr_t(name.c_str())), settings);
}

void ImpIAppSettings::clear()
{
    const IKV_SettingsPtr settings = object();
    SettingsFile::check(settings->Clear(), settings);
}

void ImpIAppSettings::removeValuesWithPrefix(const ztk::string& prefix)
{
    const IKV_SettingsPtr settings = object();
    SettingsFile::check(settings->RemoveValuesWithPrefix(_bstr_t(prefix.c_str())), settings);
}

namespace {

// The names of a one-dimensional array of BSTR variants, read in place; the array is destroyed.
void takeNames(SAFEARRAY* array, std::vector<ztk::string>& names)
{
    // A call can succeed and still give no array; the list then stays empty.
    if (!array)
        return;
    VARIANT* elements = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) {
        const ULONG count = array->rgsabound[0].cElements;
        for (ULONG i = 0; i < count; ++i) {
            // An element that is not a BSTR becomes an empty name instead of being skipped, so the
            // list keeps the array's length: "a", a number and "b" give "a", "" and "b".
            const _bstr_t name = V_VT(&elements[i]) == VT_BSTR ? _bstr_t(V_BSTR(&elements[i])) : _bstr_t();
            names.push_back(name.length() ? static_cast<const char*>(name) : "");
        }
        // The access lock has to go first, because SafeArrayDestroy refuses a locked array.
        SafeArrayUnaccessData(array);
    }
    // Also clears the variants and frees their strings; names holds its own copies by now.
    SafeArrayDestroy(array);
}

} // namespace

void ImpIAppSettings::getNames(std::vector<ztk::string>& names)
{
    // Cleared before anything can throw, so a caller that catches the error finds an empty list
    // and not the names of an earlier call.
    names.clear();
    const IKV_SettingsPtr settings = object();
    SAFEARRAY* array = nullptr;
    SettingsFile::check(settings->GetNames(&array), settings);
    takeNames(array, names);
}

void ImpIAppSettings::getNamesWithPrefix(const ztk::string& prefix, std::vector<ztk::string>& names)
{
    names.clear();
    const IKV_SettingsPtr settings = object();
    SAFEARRAY* array = nullptr;
    SettingsFile::check(settings->GetNamesWithPrefix(_bstr_t(prefix.c_str()), &array), settings);
    takeNames(array, names);
}

void ImpIAppSettings::loadFromString(const ztk::string& xml)
{
    // Unlike SettingsFile::load, this lets a failure through to the caller. The file keeps its old
    // content until save.
    const IKV_SettingsPtr settings = object();
    SettingsFile::check(settings->LoadFromString(_bstr_t(xml.c_str())), settings);
}

ztk::string ImpIAppSettings::saveToString()
{
    const IKV_SettingsPtr settings = object();
    BSTR xml = nullptr;
    SettingsFile::check(settings->SaveToString(&xml), settings);
    const _bstr_t text(xml, false);
    return text.length() ? static_cast<const char*>(text) : "";
}

void ImpIAppSettings::save()
{
    try {
        // Does not go through object(), so a missing settings object raises no E_POINTER:
        // SettingsFile::save returns at once on null. The path is still worked out first, which
        // may create the folder.
        const IKV_SettingsPtr settings(factory->settingsObject(), false);
        SettingsFile::save(settings, SettingsFile::path());
    } catch (...) {
        // The path could not be made: the caller learns nothing, as of every failure here.
    }
}
