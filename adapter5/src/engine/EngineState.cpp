// The engine's state: its project and chip, transactions, raw messages, prints and delays.
#include "engine/EngineImplementation.h"

#include "engine/ComCalls.h"
#include "engine/EngineErrors.h"
#include "engine/PrintForwarding.h"
#include "ncl/Conversions.h"

#include <KavrelUtil/Components.h>
#include <kcl/TextScan.h>

#include <cstdio>

namespace Kavrel {
namespace {

// The number of the terminal language in the text (decimal, else "0x" hexadecimal); false when
// it holds none.
bool numberText(const std::string& text, std::uint32_t& value)
{
    // The caller's value changes only when the text parses, so a caller can preload it with the
    // number to keep when it does not.
    unsigned number = 0;
    if (!kcl::parseNumber(text.c_str(), nullptr, &number))
        return false;
    value = number;
    return true;
}

} // namespace

EngineImplementation::EngineImplementation() : m_fwDump(new FwDumpWrapper), m_terminal(new TerminalWrapper) {}

EngineImplementation::~EngineImplementation()
{
    // Without this the chip's print filter would keep a registration, and through it the terminal,
    // beyond the life of this object.
    detachPrintListener();
}

// The project is tested first, so an engine that lacks both reports noProject rather than
// noChipComponent.
void EngineImplementation::requireProject() const
{
    if (!m_project)
        throw EEngineImplementation(EEngineImplementation::noProject);
    if (!m_chipComponent)
        throw EEngineImplementation(EEngineImplementation::noChipComponent);
}

bool EngineImplementation::isConnected() const noexcept
{
    // A failing call or a thrown exception counts as not connected, since nothing may leave a
    // noexcept method. The m_project test comes first because a smart pointer raises an error when
    // a null one is dereferenced.
    try {
        VARIANT_BOOL connected = VARIANT_FALSE;
        return m_project && SUCCEEDED(m_project->IsConnected(&connected)) && connected != VARIANT_FALSE;
    } catch (...) {
        return false;
    }
}

void EngineImplementation::cancel()
{
    // The local copy holds its own reference, so the transaction outlives the Cancel call even if
    // m_currentTransaction is reset meanwhile. With no current transaction the method does
    // nothing.
    const IKV_TransactionPtr transaction = m_currentTransaction;
    if (transaction)
        check(transaction->Cancel(), transaction, IID_IKV_Transaction);
}

// Compare::force always replaces. Compare::projectOnly ignores the chip: with the same project and
// a different chip it returns early and the stored chip stays. Other values keep the old state
// only if both objects are the same.
void EngineImplementation::replaceProject(const IKV_ProjectPtr& newProject, const IKV_ElectronicComponentPtr& chip,
                                          Compare compare)
{
    if (compare != Compare::force) {
        const bool sameProject = sameObject(newProject, project());
        const bool sameChip = compare == Compare::projectOnly || sameObject(chip, chipComponent());
        if (sameProject && sameChip)
            return;
    }
    // The listener is registered with the old chip's filter, so it goes before the members change.
    // Nothing here attaches to the new chip; that takes a later call of attachPrintListener.
    detachPrintListener();
    m_project = newProject;
    m_chipComponent = chip;
    m_currentTransaction = nullptr;
}

IKV_ElectronicComponentPtr EngineImplementation::firstChipComponent(const IKV_ProjectPtr& project,
                                                                    const std::vector<_bstr_t>& query)
{
    std::vector<IKV_ElectronicComponentPtr> components;
    KavrelUtil::GetElectronicComponents(project, query, components);
    // The order of the query's result decides which chip wins. Null entries and the PC's own
    // component are passed over, and a project without another component yields null.
    for (const IKV_ElectronicComponentPtr& component : components)
        if (component && !KavrelUtil::IsPcComponent(component))
            return component;
    return nullptr;
}

// The returned transaction is open and already joined by the resource, and the caller has to close
// it. It is not recorded in m_currentTransaction.
IKV_TransactionPtr EngineImplementation::beginTransaction(IKV_Resource* resource) const
{
    const IKV_TransactionManagerPtr manager(project().GetInterfacePtr());
    IKV_TransactionPtr transaction;
    check(require(manager)->CreateTransaction(kTransactionLifespanMs, &transaction), manager,
          IID_IKV_TransactionManager);
    require(transaction);
    // A null resource becomes E_POINTER instead of an immediate throw, so it takes the same path
    // as a refused join and the new transaction is still closed.
    const HRESULT joined = resource ? resource->JoinTransaction(transaction) : E_POINTER;
    if (FAILED(joined)) {
        // The join's error information, taken before the close can replace it.
        IErrorInfo* info = nullptr;
        // GetErrorInfo hands over the thread's error object and clears it. It returns S_FALSE when
        // there is none, and the exception is then built with a null pointer. Otherwise _com_error
        // takes over the reference.
        if (GetErrorInfo(0, &info) != S_OK)
            info = nullptr;
        closeTransaction(transaction);
        throw _com_error(joined, info);
    }
    return transaction;
}

// The result of Close is dropped on purpose: this serves the failure paths, where an earlier error
// is already on its way to the caller.
void EngineImplementation::closeTransaction(IKV_Transaction* transaction) noexcept
{
    if (transaction)
        transaction->Close();
}

IKV_MessengerPtr EngineImplementation::userMessenger() const
{
    const IKV_ElectronicComponentPtr chip = chipComponent();
    // The filter is a flat list of name and value pairs, so entries must be added or removed two
    // at a time.
    const SafeArrayHolder filter = filterOf({L"FeatureType", L"Messenger", L"Connected", L"true", L"User", L"true"});
    IKV_ElectronicComponentFeaturePtr feature;
    check(require(chip)->FindFeature(filter.get(), &feature), chip, IID_IKV_ElectronicComponent);
    // Converting the pointer queries for the messenger interface. It gives null both when no
    // feature was found and when the feature lacks that interface, so both cases end in
    // noMessenger.
    const IKV_MessengerPtr messenger(feature.GetInterfacePtr());
    if (!messenger)
        throw EEngineImplementation(EEngineImplementation::noMessenger);
    return messenger;
}

void EngineImplementation::sendBytes(SAFEARRAY* data)
{
    requireProject();
    const IKV_MessengerPtr messenger = userMessenger();
    const IKV_TransactionPtr transaction = beginTransaction(IKV_ResourcePtr(messenger.GetInterfacePtr()));
    try {
        check(messenger->SendMessage(transaction, m_shortDelay, data), messenger, IID_IKV_Messenger);
    } catch (...) {
        // On failure the unchecked close is used, so the send's own exception reaches the caller.
        // On success Close is checked below, and a failure there makes the whole send fail.
        closeTransaction(transaction);
        throw;
    }
    check(transaction->Close(), transaction, IID_IKV_Transaction);
}

// Follows the same transaction steps as sendBytes. The caller owns the returned array and must
// destroy it.
SAFEARRAY* EngineImplementation::receiveBytes()
{
    requireProject();
    const IKV_MessengerPtr messenger = userMessenger();
    const IKV_TransactionPtr transaction = beginTransaction(IKV_ResourcePtr(messenger.GetInterfacePtr()));
    SAFEARRAY* message = nullptr;
    try {
        check(messenger->ReceiveMessage(transaction, m_shortDelay, &message), messenger, IID_IKV_Messenger);
    } catch (...) {
        closeTransaction(transaction);
        throw;
    }
    // The holder owns the array while Close can still throw; release() passes it to the caller
    // once Close has succeeded.
    SafeArrayHolder held(message);
    check(transaction->Close(), transaction, IID_IKV_Transaction);
    return held.release();
}

// Asks for a connected messenger that supports prints, without the "User" condition of
// userMessenger. Each failure gives null instead of an exception, which attachPrintListener takes
// as a chip without prints.
IKV_PrintFilterPtr EngineImplementation::printFilter() const noexcept
{
    try {
        const IKV_ElectronicComponentPtr chip = chipComponent();
        const SafeArrayHolder filter =
            filterOf({L"FeatureType", L"Messenger", L"SupportsPrints", L"true", L"Connected", L"true"});
        IKV_ElectronicComponentFeaturePtr feature;
        if (!chip || FAILED(chip->FindFeature(filter.get(), &feature)))
            return nullptr;
        return IKV_PrintFilterPtr(feature.GetInterfacePtr());
    } catch (...) {
        return nullptr;
    }
}

void EngineImplementation::attachPrintListener()
{
    // Detaching first keeps at most one registration per engine, so a repeated call does not print
    // each text twice.
    detachPrintListener();
    ITerminal* target = m_terminal->terminal();
    // A missing terminal, filter or listener ends the call quietly, with the engine left detached.
    // The listener is bound to the terminal found here, so a change of terminal needs another
    // attach.
    if (!target)
        return;
    const IKV_PrintFilterPtr filter = printFilter();
    if (!filter)
        return;
    const ATL::CComPtr<IKV_PrintListener> listener = createPrintListener(target);
    if (!listener)
        return;
    check(filter->AddListener(listener), filter, IID_IKV_PrintFilter);
    // The members are set only after AddListener succeeded, so detachPrintListener removes nothing
    // that was not added.
    m_printFilter = filter;
    m_printListener = listener.p;
}

void EngineImplementation::detachPrintListener() noexcept
{
    // The result of RemoveListener is ignored and both members are cleared in any case, so a
    // second call does nothing. The destructor and replaceProject rely on this not throwing.
    if (m_printFilter && m_printListener)
        m_printFilter->RemoveListener(m_printListener);
    m_printListener = nullptr;
    m_printFilter = nullptr;
}

void EngineImplementation::loadDelays(ncl::Settings& settings)
{
    ncl::Settings& delays = settings.subSettings("Connection Dialog\\Buffers and Delays");
    // All four values are read before the first setter runs, so a delay that is not an integer
    // throws ECast with no setting changed.
    const std::int32_t shortMs = ncl::toInteger(ncl::getStringOr(delays, "delay_ShortDelay", "1000"));
    const std::int32_t longMs = ncl::toInteger(ncl::getStringOr(delays, "delay_LongDelay", "30000"));
    // The current values are preloaded for numberText. A missing setting becomes "0" and sets
    // zero, while a text that is no number leaves the current value in force.
    std::uint32_t address = m_chipBufferAddress;
    std::uint32_t size = m_chipBufferSize;
    numberText(ncl::getStringOr(delays, "delay_BufAddress", "0"), address);
    numberText(ncl::getStringOr(delays, "delay_BufSize", "0"), size);
    // Each setter requires a project and a chip, so loading without them throws here.
    setLongDelay(longMs);
    setShortDelay(shortMs);
    setChipBufferAddress(address);
    setChipBufferSize(size);
}

void EngineImplementation::setChipProperty(const wchar_t* name, long value)
{
    // Sixteen characters are enough for a 32-bit long: "-2147483648" takes 11 and the terminator
    // one more.
    wchar_t text[16];
    std::swprintf(text, 16, L"%ld", value);
    setPropertyOf(chipComponent(), name, _bstr_t(text));
}

void EngineImplementation::setShortDelay(std::int32_t ms)
{
    requireProject();
    // sendBytes and receiveBytes pass this member with their messenger calls, so it has to be kept
    // here besides being written to the chip's property.
    m_shortDelay = ms;
    setChipProperty(L"ShortCommandTimeout", ms);
}

void EngineImplementation::setLongDelay(std::int32_t ms)
{
    requireProject();
    m_longDelay = ms;
    setChipProperty(L"LongCommandTimeout", ms);
}

void EngineImplementation::setChipBufferAddress(std::uint32_t address)
{
    requireProject();
    m_chipBufferAddress = address;
    setChipProperty(L"ChipBufferAddress", static_cast<long>(address));
}

void EngineImplementation::setChipBufferSize(std::uint32_t size)
{
    requireProject();
    m_chipBufferSize = size;
    setChipProperty(L"ChipBufferSize", static_cast<long>(size));
}

} // namespace Kavrel
