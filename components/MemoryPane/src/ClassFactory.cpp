/*
 * Serves the module's interfaces by id and offers a memory view as a command for each connected
 * accessor of a component. listCommands queries the component behind the target and wraps every
 * accessor it finds in a descriptor; executeCommand later takes such a descriptor back, fetches
 * the accessor from it and opens the view. Between the two calls the accessor is kept in a
 * GIT_Ptr, which hands out a pointer for whichever apartment asks.
 */
#include "ClassFactory.h"

#include "AccessorDisplayName.h"
#include "AnswerElements.h"
#include "MemoryPaneFrame.h"
#include "MemoryPaneResources.h"
#include "ModuleState.h"

#include "Mdx/IMdiShell.h"
#include "Zcm/NewInterface.h"
#include "kcl/VariantArray.h"

#include <initializer_list>

namespace MemoryPane {

namespace {

// The caller owns the returned array and has to destroy it; connectedAccessors does so through an
// ArrayHolder.
SAFEARRAY* textArray(std::initializer_list<const wchar_t*> texts)
{
    kcl::detail::NewVariantArray array(static_cast<long>(texts.size()));
    long index = 0;
    for (const wchar_t* text : texts) {
        VARIANT& element = array.elements()[index++];
        V_VT(&element) = VT_BSTR;
        V_BSTR(&element) = SysAllocString(text);
    }
    return array.release();
}

// The connected memory accessors of the component, in its order; raises _com_error.
std::vector<FrameCommon::UnknownPtr> connectedAccessors(const IKV_ElectronicComponentPtr& component)
{
    // The filter is a flat list of names and values in turn: FeatureType is MemoryAccessor,
    // Connected is true. The order of the four texts therefore matters.
    const ArrayHolder filter(textArray({L"FeatureType", L"MemoryAccessor", L"Connected", L"true"}));
    SAFEARRAY* found = nullptr;
    const HRESULT hr = component->FindFeatures(filter.get(), &found);
    if (FAILED(hr))
        _com_issue_errorex(hr, component, IID_IKV_ElectronicComponent);
    const ArrayHolder held(found);
    std::vector<FrameCommon::UnknownPtr> accessors;
    if (!found)
        return accessors;
    const kcl::detail::VariantArrayReader features(found);
    for (long i = 0; i < features.count(); ++i) {
        const VARIANT& feature = features.at(i);
        // Elements of other types are skipped. V_UNKNOWN can read a VT_DISPATCH element too,
        // because both pointers share the VARIANT's union and IDispatch derives from IUnknown.
        if (V_VT(&feature) == VT_DISPATCH || V_VT(&feature) == VT_UNKNOWN)
            accessors.emplace_back(V_UNKNOWN(&feature));
    }
    return accessors;
}

} // namespace

// ---- ImpClassFactory ----

ztk::auto_ptr<Zcm::Interface> ImpClassFactory::createInterface(unsigned long id)
{
    return Zcm::newInterface<
        ImpIComponentInfo, ImpINotifyRecipient, ImpIMenuHandler, ImpIComponentCommandHandler>(id);
}

ztk::auto_ptr<Zcm::ClassFactory> createComponentInstance(const ztk::auto_ptr<Zcm::CompMgrImp>& componentManager)
{
    return Zfw::Mfc::newModuleFactory<MemoryPaneModule, ImpClassFactory>(componentManager);
}

// ---- ImpIMenuHandler ----

bool ImpClassFactory::ImpIMenuHandler::onCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO*)
{
    return Zfw::Mfc::takeFileSave(id, code, extra, [] {
        const ztk::auto_ptr<Zcm::Interface> found = componentManager()->createInterface(Mdx::IMdiShell::ID);
        // Dereferencing found raises the exception when there is no shell. The null test on the
        // next line is for an object that is not an IMdiShell.
        auto* shell = dynamic_cast<Mdx::IMdiShell*>(&*found);
        Zfw::Mfc::Worksheet* active = shell ? shell->getActiveWorksheet() : nullptr;
        return dynamic_cast<MemoryPaneFrame*>(active) != nullptr;
    });
}

// ---- ImpIComponentCommandHandler ----

MemoryPaneCommandDescriptor::MemoryPaneCommandDescriptor(const ztk::string& name, const ztk::string& caption,
                                                         IUnknown* accessor, HICON icon)
    : m_name(name), m_caption(caption), m_accessor(accessor), m_icon(icon)
{
}

void ImpClassFactory::ImpIComponentCommandHandler::listCommands(ztk::auto_ptr<FrameCommon::CommandTarget> target,
                                                                 FrameCommon::CommandDescriptors& commands)
{
    // Cleared before anything can return or throw, so a target without a component yields an empty
    // list, not the previous one.
    commands.clear();
    try {
        const auto* componentTarget = dynamic_cast<const FrameCommon::CommandTargetGIT*>(target.get());
        if (!componentTarget)
            return;
        const IKV_ElectronicComponentPtr component = componentTarget->getComponent();
        if (!component)
            return;
        const HICON icon = Zfw::Mfc::moduleIcon(IDI_MEMORY);
        for (const FrameCommon::UnknownPtr& feature : connectedAccessors(component)) {
            const IKV_MemoryAccessorPtr accessor(feature);
            // A feature without the accessor interface ends the whole listing, not just its own
            // entry: if the second of three lacks it, only the first is listed.
            if (!accessor)
                _com_issue_error(E_NOINTERFACE);
            const ztk::string name = getAccessorDisplayName(accessor);
            commands.emplace_back(new MemoryPaneCommandDescriptor(name, name, accessor, icon));
        }
    } catch (...) {
        // The shell shows the commands listed so far.
    }
}

bool ImpClassFactory::ImpIComponentCommandHandler::executeCommand(ztk::auto_ptr<FrameCommon::CommandDescriptor> descriptor)
{
    const auto* memory = dynamic_cast<const MemoryPaneCommandDescriptor*>(descriptor.get());
    if (!memory)
        return false;
    // get() hands over a reference of its own; false makes the smart pointer adopt it without
    // adding another, which would leak.
    const FrameCommon::UnknownPtr held(memory->getAccessor().get(), false);
    const IKV_MemoryAccessorPtr accessor(held);
    if (accessor)
        openMemoryView(kcl::GIT_Ptr<IKV_MemoryAccessor>(accessor));
    return true;
}

} // namespace MemoryPane
