/*
 * Builds a component's script commands from its database object and runs the one chosen.
 * listCommands goes from the target to the component, then to its database object and that
 * object's ScriptCommands collection, and hands each script to listScript, which appends a
 * descriptor or drops the script. The descriptor carries script and component until executeCommand
 * takes them out again. Failed COM calls become exceptions through check; listing swallows them,
 * executing lets them out.
 */
#include "ClassFactory.h"

#include "ModuleState.h"
#include "ScriptProperty.h"
#include "ScriptRunnerResources.h"
#include "ScriptRunnerSettings.h"
#include "ValidityCheck.h"

#include "KavrelUtil/ObjectModel.h"
#include "Zcm/NewInterface.h"

#include <memory>

// The linker defines this symbol at the module's load address, so its address serves as the
// HINSTANCE that finds the icon in this module and not in the executable.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace ScriptRunner {

namespace {

using SafeArrayHolder = std::unique_ptr<SAFEARRAY, decltype(&SafeArrayDestroy)>;

// Raises _com_error for failure codes only; S_FALSE and other success codes pass.
void check(HRESULT result)
{
    if (FAILED(result))
        _com_issue_error(result);
}

// The component's database object; raises when it has none the database knows.
IKV_DatabaseObjectPtr databaseObjectOf(IKV_ElectronicComponent* component)
{
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    const IKV_PropertiesPtr properties(component);
    if (!database || !properties)
        _com_issue_error(E_NOINTERFACE);
    BSTR uid = nullptr;
    check(properties->GetProperty(_bstr_t(L"DBObjectUID"), &uid));
    // The false makes _bstr_t take over the string without copying, so it is freed even when a
    // check below raises.
    const _bstr_t objectUid(uid, false);
    check(database->CheckObject(objectUid));
    IKV_DatabaseObjectPtr object;
    check(database->GetObject(objectUid, &object));
    return object;
}

// Gives an empty string when the call fails or the UID is null; the length test keeps a null
// pointer from reaching the wstring constructor.
std::wstring uidOf(IKV_DatabaseObject* script)
{
    BSTR uid = nullptr;
    if (FAILED(script->get_Uid(&uid)))
        return {};
    const _bstr_t held(uid, false);
    return held.length() ? static_cast<const wchar_t*>(held) : L"";
}

} // namespace

ztk::auto_ptr<Zcm::Interface> ImpClassFactory::createInterface(unsigned long id)
{
    return Zcm::newInterface<ImpIComponentInfo, ImpIComponentCommandHandler>(id);
}

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    return Zfw::Mfc::newModuleFactory<ScriptRunnerModule, ImpClassFactory>(componentManager);
}

// ---- the command handler ----

ImpClassFactory::ImpIComponentCommandHandler::ScriptRunnerCommandDescriptor::ScriptRunnerCommandDescriptor(
    const ztk::string& caption, IKV_DatabaseObject* script, IKV_ElectronicComponent* component)
    : m_caption(caption), m_script(script), m_component(component),
      m_icon(static_cast<HICON>(LoadImageA(reinterpret_cast<HINSTANCE>(&__ImageBase),
                                           MAKEINTRESOURCEA(IDI_SCRIPTRUNNER_COMMAND), IMAGE_ICON, 16, 16, LR_SHARED)))
{
}

IKV_ElectronicComponentPtr ImpClassFactory::ImpIComponentCommandHandler::ScriptRunnerCommandDescriptor::component() const
{
    // The false adopts the pointer from get() without another AddRef; the returned smart pointer
    // releases it.
    return IKV_ElectronicComponentPtr(m_component.get(), false);
}

void ImpClassFactory::ImpIComponentCommandHandler::listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                                                               FrameCommon::CommandDescriptors& commands)
{
    // Emptied first, so that every early return below leaves the caller with no commands from an
    // earlier listing.
    commands.clear();
    try {
        const auto* componentTarget = dynamic_cast<const FrameCommon::CommandTargetGIT*>(target.get());
        if (!componentTarget)
            return;
        const ScriptRunnerSettings settings = readSettings(componentManager());
        if (!settings.databaseScripts)
            return;
        const IKV_ElectronicComponentPtr component = componentTarget->getComponent();
        if (!component)
            return;
        const IKV_DatabaseObjectPtr object = databaseObjectOf(component);
        VARIANT_BOOL hasScripts = VARIANT_FALSE;
        check(object->HasCollection(_bstr_t(L"ScriptCommands"), &hasScripts));
        if (hasScripts != VARIANT_TRUE)
            return;
        SAFEARRAY* found = nullptr;
        check(object->GetCollectionObjects(_bstr_t(L"ScriptCommands"), &found));
        const SafeArrayHolder scripts(found, &SafeArrayDestroy);
        // These defaults make an empty range: if the array is null, both bound calls fail and the
        // loop from 0 to -1 never runs. Bounds of 0 and 2 give three passes.
        long lower = 0;
        long upper = -1;
        SafeArrayGetLBound(found, 1, &lower);
        SafeArrayGetUBound(found, 1, &upper);
        for (long index = lower; index <= upper; ++index) {
            _variant_t element;
            if (FAILED(SafeArrayGetElement(found, &index, &element)))
                continue;
            // Both variant types keep their pointer in the same place, and IDispatch derives from
            // IUnknown, so V_UNKNOWN reads either. The smart pointer then queries for the database
            // object interface and stays null when the element lacks it.
            const IKV_DatabaseObjectPtr script(V_VT(&element) == VT_DISPATCH || V_VT(&element) == VT_UNKNOWN
                                                   ? V_UNKNOWN(&element)
                                                   : nullptr);
            if (script)
                listScript(script, component, settings.validityTimeLimitMs, commands);
        }
    } catch (...) {
        // The commands listed so far stay.
    }
}

void ImpClassFactory::ImpIComponentCommandHandler::listScript(IKV_DatabaseObject* script,
                                                              IKV_ElectronicComponent* component,
                                                              unsigned long limitMs,
                                                              FrameCommon::CommandDescriptors& commands)
{
    try {
        // A script without this property skips the validity check and goes straight to the caption
        // test.
        if (hasProperty(script, L"ScriptIsValidScript")) {
            const std::wstring uid = uidOf(script);
            // Tested before the function runs, so a script that once used up its limit does not
            // hold up each later listing again.
            if (timedOutBefore(uid))
                return;
            const Validity validity = checkValidity(scriptText(script, L"ScriptIsValidScript"), component, limitMs);
            // Has to come before the return below, which a timed-out script takes as well.
            if (validity == Validity::TimedOut)
                rememberTimedOut(uid);
            if (validity != Validity::Offered)
                return;
        }
        // Without a caption there is nothing to show: such a script is not offered.
        if (!hasProperty(script, L"MainScript") || !hasProperty(script, L"ShortName"))
            return;
        // Converting a null _bstr_t to char gives a null pointer, hence the length test that puts
        // "" in its place.
        const _bstr_t caption = scriptText(script, L"ShortName");
        commands.emplace_back(new ScriptRunnerCommandDescriptor(
            caption.length() ? static_cast<const char*>(caption) : "", script, component));
    } catch (...) {
        // This script is not offered; the others still are.
    }
}

bool ImpClassFactory::ImpIComponentCommandHandler::executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor)
{
    const auto* command = dynamic_cast<const ScriptRunnerCommandDescriptor*>(descriptor.get());
    // The cast gives null for a descriptor of another type, and false tells the caller that
    // nothing was run here.
    if (!command || command->getId() != kCommandName)
        return false;
    runScriptProperty(L"MainScript", command->script(), command->component());
    return true;
}

} // namespace ScriptRunner
