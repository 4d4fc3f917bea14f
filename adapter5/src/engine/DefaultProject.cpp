// The engine's default project: remembered by its uid in the user's registry and in a
// connection settings file of the user's profile, found again among the core's projects,
// chosen in the helper library's connection dialog, disconnected.
#include "engine/EngineImplementation.h"

#include "engine/ComCalls.h"
#include "engine/DefaultProjectChoice.h"
#include "engine/EngineErrors.h"
#include "engine/ProjectSettingsCalls.h"
#include "ncl/WindowsRegistrySettings.h"

#include <KavrelUtil/ObjectModel.h>
#include <KavrelUtil/Properties.h>

#include <userenv.h>

#include <stdexcept>

namespace Kavrel {
namespace {

// The uid of the default project is a value under this registry key, while the chip's uid is a
// property of the project itself, so the project file can bring its chip along.
constexpr char kAdapterKey[] = "Software\\Orvane\\CKavrel5Adapter";
constexpr char kDefaultProjectUid[] = "Default_Project_UID";
constexpr const wchar_t* kDefaultChipUid = L"Default_Chip_UID";
constexpr long kClientVersion = 0x06030000;
// The helper library's "Operation canceled." error.
constexpr HRESULT kOperationCanceled = static_cast<HRESULT>(0x8004120A);

// The length is tested first because an empty _bstr_t may hold no string at all, and the second
// test covers a conversion that yields null, so the std::string is never built from a null
// pointer.
std::string narrow(const _bstr_t& text)
{
    const char* value = text.length() ? static_cast<const char*>(text) : "";
    return value ? value : "";
}

ncl::WindowsRegistrySettings adapterKey()
{
    return ncl::WindowsRegistrySettings(true, kAdapterKey);
}

std::string instanceUidOf(const IKV_ProjectPtr& project)
{
    BSTR uid = nullptr;
    check(require(project)->get_InstanceUid(&uid), project, IID_IKV_Project);
    // Passing false makes the _bstr_t take over the BSTR that the call returned and free it, where
    // a copy would leave the original allocated.
    return narrow(_bstr_t(uid, false));
}

bool connectedProject(const IKV_ProjectPtr& project)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    check(require(project)->IsConnected(&connected), project, IID_IKV_Project);
    return connected != VARIANT_FALSE;
}

void connectProject(const IKV_ProjectPtr& project)
{
    // Connect is called only on a project that reports itself unconnected, so taking over one that
    // is already connected leaves its connection as it is.
    if (!connectedProject(project))
        check(project->Connect(), project, IID_IKV_Project);
}

// The project's chip remembered by "Default_Chip_UID", else (fallBack) its first chip.
IKV_ElectronicComponentPtr rememberedChip(const IKV_ProjectPtr& project, bool fallBack)
{
    // A project without the property reads as an empty uid. With fallBack the empty uid skips the
    // lookup and goes straight to the first chip; without it the empty result of the lookup is
    // final.
    const _bstr_t uid = KavrelUtil::GetProperty(IKV_PropertiesPtr(project.GetInterfacePtr()), kDefaultChipUid, L"");
    IKV_ElectronicComponentPtr chip;
    if (uid.length() || !fallBack)
        chip = EngineImplementation::firstChipComponent(project, {L"OBJECT_INSTANCE_ID", uid});
    if (!chip && fallBack)
        chip = EngineImplementation::firstChipComponent(project, {});
    return chip;
}

_bstr_t componentInstanceId(const IKV_ElectronicComponentPtr& chip)
{
    BSTR id = nullptr;
    check(require(chip)->get_InstanceId(&id), chip, IID_IKV_ElectronicComponent);
    return _bstr_t(id, false);
}

void saveDefaultProject(const IKV_ProjectPtr& project)
{
    projectsettings::save(project, EngineImplementation::defaultProjectPath());
}

bool fileExists(const std::string& path)
{
    // INVALID_FILE_ATTRIBUTES also comes back for a path that cannot be queried, so such a path
    // counts as missing, as does a directory of that name.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

IKV_ProjectPtr EngineImplementation::findDefaultProject() const noexcept
{
    // Listing the projects and choosing among them have a try block each, but both end in null, so
    // a caller cannot tell a core that failed from one with no open projects.
    std::vector<IKV_ProjectPtr> projects;
    try {
        const IKV_ProjectRepositoryPtr repository = KavrelUtil::GetRepository(kClientVersion);
        SAFEARRAY* list = nullptr;
        check(require(repository)->GetProjects(&list), repository, IID_IKV_ProjectRepository);
        projects = objectsOf<IKV_ProjectPtr>(list);
    } catch (...) {
        return nullptr;
    }
    if (projects.empty())
        return nullptr;
    try {
        ncl::WindowsRegistrySettings key = adapterKey();
        const std::string stored = ncl::getStringOr(key, kDefaultProjectUid, "");
        // One choice is pushed per project in the same order, so that the index chosen below is
        // valid for projects too. A failure on a single project abandons the whole search.
        std::vector<ProjectChoice> choices;
        for (const IKV_ProjectPtr& project : projects)
            choices.push_back({instanceUidOf(project), connectedProject(project)});
        const std::size_t chosen = chooseDefaultProject(choices, stored);
        // chooseDefaultProject answers npos when nothing fits, and the range test turns that into
        // null.
        return chosen < projects.size() ? projects[chosen] : nullptr;
    } catch (...) {
        return nullptr;
    }
}

std::string EngineImplementation::defaultProjectPath()
{
    HANDLE token = nullptr;
    char profile[MAX_PATH] = {};
    // In: the size of the buffer in characters, which the call needs to know how much it may
    // write.
    DWORD size = MAX_PATH;
    const bool read = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
                      GetUserProfileDirectoryA(token, profile, &size);
    // The token is closed before the result is looked at, so that the throw below does not leak it
    // when only the profile lookup failed.
    if (token)
        CloseHandle(token);
    if (!read)
        throw std::runtime_error("Failed to get user home directory");
    std::string folder = std::string(profile) + "\\CKavrel5Adapter";
    if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryA(folder.c_str(), nullptr))
        throw std::runtime_error("Failed to create CKavrel5Adapter directory.");
    return folder + "\\DefaultConnectKavrel6Project.xml";
}

void EngineImplementation::rememberProject(const IKV_ProjectPtr& remembered,
                                           const IKV_ElectronicComponentPtr& chip) const
{
    ncl::WindowsRegistrySettings key = adapterKey();
    key.setString(kDefaultProjectUid, instanceUidOf(remembered));
    // Only the project in memory changes here; a caller that wants the chip in the project file
    // has to save after this call.
    setPropertyOf(remembered, kDefaultChipUid, componentInstanceId(chip));
}

void EngineImplementation::defaultConnect()
{
    // The key is opened and dropped at once. A failure to open it surfaces here, whereas
    // findDefaultProject would swallow the same failure and report no project.
    adapterKey();
    if (const IKV_ProjectPtr found = findDefaultProject()) {
        if (const IKV_ElectronicComponentPtr chip = rememberedChip(found, true)) {
            // An open project is preferred to the file. If it and its chip are the current ones
            // already, the replacement changes nothing and the print listener stays, which is why
            // the listener is attached only when there is no filter.
            replaceProject(found, chip, Compare::projectAndChip);
            connectProject(found);
            if (!m_printFilter)
                attachPrintListener();
            return;
        }
    }
    const std::string path = defaultProjectPath();
    if (fileExists(path)) {
        IKV_ProjectPtr loaded;
        IKV_ElectronicComponentPtr chip;
        try {
            loaded = projectsettings::load(path);
            // There is no fallback to the first chip here: a file whose remembered chip is not
            // found is passed over and the call ends in noDefaultProject, not
            // defaultProjectFailed.
            if (loaded)
                chip = rememberedChip(loaded, false);
            if (loaded && chip) {
                // force replaces without comparing and so always drops the print listener, hence
                // the unconditional attach after connecting.
                replaceProject(loaded, chip, Compare::force);
                connectProject(loaded);
                attachPrintListener();
                return;
            }
        } catch (...) {
            throw EEngineImplementation(EEngineImplementation::defaultProjectFailed);
        }
    }
    throw EEngineImplementation(EEngineImplementation::noDefaultProject);
}

void EngineImplementation::setupDialog(HWND owner)
{
    try {
        // The dialog starts from the engine's project, else from the one defaultConnect would
        // pick, else from null.
        IKV_ProjectPtr start = project();
        if (!start)
            start = findDefaultProject();
        const IKV_ProjectPtr chosen = projectsettings::editConnection(owner, start);
        if (!chosen)
            return;
        const IKV_ElectronicComponentPtr chip = firstChipComponent(chosen, {});
        if (!chip)
            throw EEngineImplementation(EEngineImplementation::noChipComponent);
        replaceProject(chosen, chip, Compare::projectAndChip);
        // Remembering comes before saving, so that the chip's uid is already on the project when
        // the file is written; defaultConnect needs it there.
        rememberProject(chosen, chip);
        if (!connectedProject(chosen)) {
            // The file is written before Connect, so the choice is kept even when connecting
            // fails. A project that is already connected is only remembered, not saved.
            saveDefaultProject(chosen);
            check(chosen->Connect(), chosen, IID_IKV_Project);
        }
        if (!m_printFilter)
            attachPrintListener();
    } catch (const _com_error& error) {
        // Cancelling arrives as a COM error and ends the call quietly with the engine unchanged;
        // any other error is rethrown as it came.
        if (error.Error() != kOperationCanceled)
            throw;
    }
}

void EngineImplementation::disconnect(Remember remember) noexcept
{
    IKV_ProjectPtr held;
    IKV_ElectronicComponentPtr chip;
    try {
        requireProject();
        // Local references keep the project and chip alive through the steps below, whatever
        // happens to the engine's own pointers meanwhile.
        held = project();
        chip = chipComponent();
    } catch (...) {
        return;
    }
    detachPrintListener();
    // Each step is tried on its own: what one cannot do does not keep the others from running.
    const auto step = [](auto&& work) {
        try {
            work();
        } catch (...) {
        }
    };
    step([&] {
        // The result of Disconnect is not checked, and remembering goes ahead either way.
        if (connectedProject(held))
            held->Disconnect();
    });
    if (remember == Remember::nothing)
        return;
    step([&] { adapterKey().setString(kDefaultProjectUid, instanceUidOf(held)); });
    step([&] { setPropertyOf(held, kDefaultChipUid, componentInstanceId(chip)); });
    // Saving is last, so that the file includes the chip's uid set in the step before.
    step([&] { saveDefaultProject(held); });
}

} // namespace Kavrel
