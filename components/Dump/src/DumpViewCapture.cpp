// The capture side of the Dump View: the project's dispatchers, the subscriptions, the queue
// of blocks and the choice of directions.
#include "DumpView.h"

#include "kcl/PropertyHelper.h"
#include "kcl/VariantArray.h"
#include "ztk/single_lock.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace Dump {

namespace {

using SafeArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

SafeArrayHolder emptyFilter()
{
    return SafeArrayHolder(kcl::detail::NewVariantArray(0).release());
}

void checkCall(HRESULT hr, IUnknown* object, const IID& interfaceId)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, interfaceId);
}

// Each object of an array of objects, in order; the array is destroyed afterwards.
template <class Visit>
void forEachObject(SAFEARRAY* array, Visit visit)
{
    // Takes ownership before anything can throw, so the array is destroyed even when visit raises;
    // a null array simply has no elements.
    const SafeArrayHolder held(array);
    if (!array)
        return;
    const kcl::detail::VariantArrayReader elements(array);
    for (long i = 0; i < elements.count(); ++i) {
        const VARIANT& element = elements.at(i);
        IUnknown* object = V_VT(&element) == VT_DISPATCH  ? V_DISPATCH(&element)
                           : V_VT(&element) == VT_UNKNOWN ? V_UNKNOWN(&element)
                                                          : nullptr;
        if (object)
            visit(object);
    }
}

ztk::string numberText(size_t number)
{
    // At least two digits: 7 gives "07" and 123 gives "123".
    char text[16];
    std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(number));
    return text;
}

std::runtime_error standardError(const _com_error& error)
{
    const _bstr_t description = error.Description();
    if (description.length() > 0)
        return std::runtime_error(static_cast<const char*>(description));
    return std::runtime_error(error.ErrorMessage());
}

bool contains(const ztk::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

void DumpView::enumerateDispatchers(DispatcherList& dispatchers) const
{
    if (!m_project)
        return;
    const SafeArrayHolder filter = emptyFilter();
    SAFEARRAY* components = nullptr;
    checkCall(m_project->FindElectronicComponents(filter.get(), &components), m_project, IID_IKV_Project);
    size_t counter = 0;
    forEachObject(components, [&](IUnknown* object) {
        IKV_ElectronicComponentPtr component(object);
        if (!component)
            _com_issue_error(E_NOINTERFACE);
        SAFEARRAY* features = nullptr;
        checkCall(component->FindFeatures(filter.get(), &features), component, IID_IKV_ElectronicComponent);
        const ztk::string componentName = getObjectName(component);
        forEachObject(features, [&](IUnknown* featureObject) {
            const IKV_ElectronicComponentFeaturePtr feature(featureObject);
            const IKV_DumpDispatcherPtr dispatcher(featureObject);
            if (!feature || !dispatcher)
                return;
            VARIANT_BOOL connected = VARIANT_FALSE;
            checkCall(feature->IsConnected(&connected), feature, IID_IKV_ElectronicComponentFeature);
            if (connected != VARIANT_TRUE)
                return;
            // The counter grows only for connected dispatchers, so the numbers have no gaps, and
            // it runs on across components. Two features that share a name still get distinct
            // display names, such as "A On B (00)" and "A On B (01)", which is why findDispatcher
            // can use the display name as its key.
            const ztk::string name = getObjectName(feature) + " On " + componentName;
            dispatchers.emplace_back(new DispatcherData(dispatcher, name, name + " (" + numberText(counter) + ")"));
            ++counter;
        });
    });
}

// Whatever goes wrong, exceptions included, ends in the fallback text, so an object without a
// readable name cannot stop enumerateDispatchers.
ztk::string DumpView::getObjectName(IUnknown* object)
{
    try {
        const IKV_PropertiesPtr properties(object);
        if (!properties)
            return "Unknown";
        SAFEARRAY* pairs = nullptr;
        if (FAILED(properties->GetProperties(&pairs)))
            return "Unknown";
        const SafeArrayHolder held(pairs);
        const kcl::PropertyHelper helper(pairs);
        if (!helper.hasProperty(L"Name"))
            return "Unknown";
        return static_cast<const char*>(helper.getProperty(L"Name"));
    } catch (...) {
        return "Unknown";
    }
}

IKV_DumpDispatcherPtr DumpView::findDispatcher(const ztk::string& displayName) const
{
    for (const DispatcherDataPtr& record : m_allDispatchers)
        if (record->displayName == displayName)
            return record->dispatcher;
    return {};
}

ATL::CComPtr<DumpListener> DumpView::createListener(const ztk::string& prefix)
{
    return DumpListener::create(this, prefix);
}

void DumpView::registerListeners(DispatcherList& records)
{
    for (const DispatcherDataPtr& record : records) {
        // The prefix is the record's position in the full list, not in records: if records holds
        // only the third of all dispatchers, its listener still gets "02".
        const auto found = std::find_if(m_allDispatchers.begin(), m_allDispatchers.end(),
                                        [&](const DispatcherDataPtr& each) { return each->displayName == record->displayName; });
        const IKV_DumpDispatcherPtr dispatcher = findDispatcher(record->displayName);
        ATL::CComPtr<DumpListener> listener = createListener(numberText(found - m_allDispatchers.begin()));
        if (dispatcher && listener) {
            const HRESULT added = dispatcher->AddDumpListener(listener);
            if (FAILED(added)) {
                // The new listener is cut off from the view before the error leaves. The record
                // keeps the listener it had, and the records before it stay subscribed.
                listener->detach();
                // Raising and catching at once collects the dispatcher's error information into a
                // _com_error, whose text then goes on as std::runtime_error.
                try {
                    _com_issue_errorex(added, dispatcher, IID_IKV_DumpDispatcher);
                } catch (const _com_error& error) {
                    throw standardError(error);
                }
            }
        }
        if (record->listener)
            record->listener->detach();
        record->listener = listener;
    }
}

void DumpView::unregisterListeners(DispatcherList& records)
{
    for (const DispatcherDataPtr& record : records) {
        // Detaching comes first, so blocks that arrive while the removal runs are already dropped.
        // If the removal then fails, the record keeps its detached listener and the later records
        // are not touched.
        if (record->listener)
            record->listener->detach();
        const IKV_DumpDispatcherPtr dispatcher = findDispatcher(record->displayName);
        if (dispatcher && record->listener) {
            const HRESULT removed = dispatcher->RemoveDumpListener(record->listener);
            if (FAILED(removed)) {
                try {
                    _com_issue_errorex(removed, dispatcher, IID_IKV_DumpDispatcher);
                } catch (const _com_error& error) {
                    throw standardError(error);
                }
            }
        }
        record->listener.Release();
    }
}

void DumpView::detachAllListeners()
{
    // No call goes to the dispatchers. The records that applyOptions puts in the chosen list are
    // these same ones, so walking the full list reaches their listeners too.
    for (const DispatcherDataPtr& record : m_allDispatchers)
        if (record->listener)
            record->listener->detach();
}

void DumpView::applyOptions(const std::vector<ztk::string>& dispatcherNames, const std::vector<ztk::string>& filterTexts)
{
    // The old choice is unsubscribed while the list still names it; if that raises, the chosen
    // list and the directions stay as they were.
    unregisterListeners(m_chosenDispatchers);
    m_chosenDispatchers.clear();
    // The order of the names becomes the order of the chosen list. The options dialog enumerates
    // the project afresh, so a name that the full list lacks finds no record and is dropped.
    for (const ztk::string& name : dispatcherNames)
        for (const DispatcherDataPtr& record : m_allDispatchers)
            if (record->displayName == name)
                m_chosenDispatchers.push_back(record);
    // The directions first: a failing subscription leaves the view showing what was chosen.
    m_shownDirections.clear();
    // The rows are recognised by a word in their text: "Receive (<)" adds DirectionReceive. A text
    // with none of the three words is ignored.
    for (const ztk::string& text : filterTexts) {
        if (contains(text, "Send"))
            m_shownDirections.push_back(DirectionSend);
        else if (contains(text, "Receive"))
            m_shownDirections.push_back(DirectionReceive);
        else if (contains(text, "User"))
            m_shownDirections.push_back(DirectionUser);
    }
    registerListeners(m_chosenDispatchers);
}

bool DumpView::isDirectionShown(long direction) const
{
    return std::find(m_shownDirections.begin(), m_shownDirections.end(), direction) != m_shownDirections.end();
}

void DumpView::addEntry(SAFEARRAY* data, const ztk::string& prefix, long direction, double time)
{
    // Queueing and arming happen under one lock, as armFlushLocked requires. The direction is not
    // tested here but in formatEntry, so the choice in force when a block is formatted decides
    // whether it shows.
    const ztk::single_lock lock(m_viewLock, true);
    m_pending.emplace_back(new DumpEntry(direction, time, data, prefix));
    armFlushLocked();
}

size_t DumpView::pendingCount()
{
    const ztk::single_lock lock(m_viewLock, true);
    return m_pending.size();
}

void DumpView::sortPending()
{
    // Takes no lock, so the caller must hold the view lock while listeners can still queue blocks.
    // The sort is stable: blocks with equal times keep their order of arrival.
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const DumpEntryPtr& a, const DumpEntryPtr& b) { return a->time() < b->time(); });
}

ztk::string DumpView::formatEntry(const DumpEntry& entry) const
{
    if (!isDirectionShown(entry.direction()))
        return {};
    return formatDumpLines(entry);
}

int DumpView::excessLines(int lines, size_t texts)
{
    // With 3990 lines and 20 texts, 4010 - 4001 leaves 9 lines to delete. Zero or a negative
    // result, as for 100 lines and 20 texts, means that nothing has to go.
    return lines + static_cast<int>(texts) - (kMaxLines + 1);
}

} // namespace Dump
