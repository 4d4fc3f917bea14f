/*
 * Reads and writes registers by exchanging messages with the component's "Messenger" feature that
 * has "User" set to "true", held in m_messenger from Connect to Disconnect. Registers become
 * slots, VariableRegisterRequests packs the slots into requests using the messenger's size limits,
 * and exchangeMessage sends a request and fetches its reply, from which values or an
 * acknowledgement are taken. Bit fields go through their whole register, so writing one may need a
 * read first. The address width carries over from one build to the next in the property
 * "MaxAddressByteNum".
 */
#include "RegAccessorMsgrImp.h"

#include "AccessErrors.h"
#include "ChainLinks.h"
#include "ComOperation.h"
#include "NumberText.h"

#include <kcl/VariantArray.h>

#include <memory>

#include <map>

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_RegAccessorMsgr;
// Applies when the feature has no "CommandTimeout" property.
constexpr long kDefaultTimeout = 1000;

void requireParameter(const void* argument)
{
    if (!argument)
        throw kcl::Exception::invalidParameter();
}

// Reads leave the value at 0. The byte count rounds up, so a BitSize of 9 takes 2 bytes.
RegisterSlot slotOf(const RegisterFacts& target, uint32_t value = 0)
{
    RegisterSlot slot;
    slot.address = static_cast<uint32_t>(target.number(L"Address"));
    slot.byteCount = static_cast<uint32_t>((target.number(L"BitSize") + 7) / 8);
    slot.value = value;
    return slot;
}

_variant_t signedValue(uint32_t value)
{
    return _variant_t(static_cast<long>(value), VT_I4);
}

} // namespace

// Accepts a value as unsigned first and as signed second: 4294967295 and -1 both give the pattern
// 0xFFFFFFFF. When both fail, the error of the unsigned attempt is raised.
uint32_t registerPattern(const VARIANT& value)
{
    VARIANT converted;
    VariantInit(&converted);
    HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, VT_UI4);
    if (SUCCEEDED(hr))
        return V_UI4(&converted);
    if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, VT_I4)))
        return static_cast<uint32_t>(V_I4(&converted));
    _com_issue_error(hr);
    return 0; // not reached: _com_issue_error throws (its declaration does not say so)
}

STDMETHODIMP RegAccessorMsgrImp::Connect()
{
    return comOperation(kSource, [&] {
        if (connected())
            return;
        const IKV_ElectronicComponentPtr owner = component();
        if (!owner)
            throw ERegAccessor(errors::regAccessorNoMessenger);
        const IKV_ElectronicComponentFeaturePtr found =
            chain::findFeature(owner, {L"FeatureType", L"Messenger", L"User", L"true"});
        if (!found)
            throw ERegAccessor(errors::regAccessorNoMessenger);
        if (!chain::isConnected(found))
            throw ERegAccessor(errors::regAccessorNotConnected);
        m_messenger = chain::innerInterface<IKV_MessengerPtr>(found);
        // Set after the messenger is stored, so a throw on the way leaves the feature not
        // connected and Connect can be tried again.
        setConnected(true);
    });
}

STDMETHODIMP RegAccessorMsgrImp::Disconnect()
{
    return comOperation(kSource, [&] {
        if (!connected())
            return;
        m_messenger = nullptr;
        setConnected(false);
    });
}

STDMETHODIMP RegAccessorMsgrImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Resource, [&] {
        const IKV_ResourcePtr resource =
            m_messenger ? chain::innerInterface<IKV_ResourcePtr>(m_messenger) : IKV_ResourcePtr();
        if (!resource)
            _com_issue_error(E_POINTER);
        const HRESULT hr = resource->JoinTransaction(transaction);
        chain::check(hr, resource, IID_IKV_Resource);
        return hr;
    });
}

// Returns a reference of the caller's own; the four register methods call it just for its throw,
// to fail on a missing connection before they look at registers.
IKV_MessengerPtr RegAccessorMsgrImp::messenger()
{
    const IKV_MessengerPtr held = m_messenger;
    if (!held)
        throw ERegAccessor(errors::regAccessorNotConnected);
    return held;
}

// Prepares an empty builder from the messenger's current limits; the receive limit is asked for
// reads only, and writes leave it at its default.
VariableRegisterRequests RegAccessorMsgrImp::requests(VariableRegisterRequests::Kind kind)
{
    const IKV_MessengerPtr link = messenger();
    RequestLimits limits;
    chain::check(link->MaxSendSize(&limits.maxSend), link, IID_IKV_Messenger);
    if (kind == VariableRegisterRequests::Kind::read)
        chain::check(link->MaxReceiveSize(&limits.maxReceive), link, IID_IKV_Messenger);
    // Without the property the width starts at 1; a text that is not a number throws from
    // parseSigned.
    uint32_t addressBytes = 1;
    if (chain::hasProperty(this, L"MaxAddressByteNum"))
        addressBytes = static_cast<uint32_t>(parseSigned(chain::textOf(chain::propertyText(this, L"MaxAddressByteNum"))));
    return VariableRegisterRequests(kind, limits, addressBytes);
}

// Writes the property only on a change, counting a missing one as 1: width 1 without a property
// stores nothing, width 2 stores "2".
void RegAccessorMsgrImp::storeAddressBytes(uint32_t addressBytes)
{
    const bool stored = chain::hasProperty(this, L"MaxAddressByteNum");
    if (stored && parseSigned(chain::textOf(chain::propertyText(this, L"MaxAddressByteNum"))) == static_cast<long>(addressBytes))
        return;
    if (!stored && addressBytes == 1)
        return;
    chain::setPropertyText(this, L"MaxAddressByteNum", std::to_wstring(addressBytes).c_str());
}

std::vector<RequestBytes> RegAccessorMsgrImp::createReadCommand(const std::vector<RegisterFacts>& registers)
{
    VariableRegisterRequests built = requests(VariableRegisterRequests::Kind::read);
    for (const RegisterFacts& target : registers)
        built.add(slotOf(target));
    // Asked after the last add, so the width stored is the one the builder ended with; it is
    // stored before the built requests are sent.
    storeAddressBytes(built.addressBytes());
    return built.finish();
}

std::vector<RequestBytes> RegAccessorMsgrImp::createWriteCommand(const std::vector<Pair>& pairs)
{
    VariableRegisterRequests built = requests(VariableRegisterRequests::Kind::write);
    for (const Pair& pair : pairs)
        built.add(slotOf(pair.target, pair.value));
    storeAddressBytes(built.addressBytes());
    return built.finish();
}

// Does one send and one receive with the same timeout. The bytes travel as VT_I4 elements of a
// VARIANT array, and a missing reply array comes back as no bytes, which leaves the verdict to the
// callers.
RequestBytes RegAccessorMsgrImp::exchangeMessage(IKV_Transaction* transaction, const RequestBytes& request)
{
    const long timeout = chain::hasProperty(this, L"CommandTimeout")
                             ? static_cast<long>(parseUnsigned(chain::textOf(chain::propertyText(this, L"CommandTimeout"))))
                             : kDefaultTimeout;
    const IKV_MessengerPtr link = messenger();
    kcl::detail::NewVariantArray message(static_cast<long>(request.size()));
    for (size_t i = 0; i < request.size(); ++i) {
        V_VT(&message.elements()[i]) = VT_I4;
        V_I4(&message.elements()[i]) = request[i];
    }
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> sent(message.release());
    chain::check(link->SendMessage(transaction, timeout, sent.get()), link, IID_IKV_Messenger);
    SAFEARRAY* received = nullptr;
    chain::check(link->ReceiveMessage(transaction, timeout, &received), link, IID_IKV_Messenger);
    const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> reply(received);
    RequestBytes bytes;
    if (reply) {
        const kcl::detail::VariantArrayReader reader(reply.get());
        for (long i = 0; i < reader.count(); ++i)
            bytes.push_back(kcl::detail::toByte(reader.at(i)));
    }
    return bytes;
}

std::vector<uint32_t> RegAccessorMsgrImp::executeReadCommand(IKV_Transaction* transaction, const RequestBytes& request)
{
    return VariableRegisterRequests::readValues(request, exchangeMessage(transaction, request));
}

// Takes exactly one byte, 0x0C, as success. The size is tested first, so an empty reply raises its
// own error and reply[0] exists when read.
void RegAccessorMsgrImp::executeWriteCommand(IKV_Transaction* transaction, const RequestBytes& request)
{
    const RequestBytes reply = exchangeMessage(transaction, request);
    if (reply.size() != 1)
        throw ERegAccessor(errors::regAccessorUnexpectedReply);
    if (reply[0] != 0x0C)
        throw ERegAccessor(errors::regAccessorNoAck);
}

// One register has to fit one request and bring back one value; the front() calls below rely on
// both size checks.
uint32_t RegAccessorMsgrImp::readOne(IKV_Transaction* transaction, const RegisterFacts& target)
{
    const std::vector<RequestBytes> built = createReadCommand({target});
    if (built.size() != 1)
        throw ERegAccessor(errors::regAccessorInternal, L"%s", L"createReadCommand");
    const std::vector<uint32_t> values = executeReadCommand(transaction, built.front());
    if (values.size() != 1)
        throw ERegAccessor(errors::regAccessorUnexpectedReply, L"%s", L"More than one register value read.");
    return values.front();
}

STDMETHODIMP RegAccessorMsgrImp::ReadRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT* value)
{
    return comOperation(kSource, [&] {
        requireParameter(transaction);
        requireParameter(reg);
        requireParameter(value);
        messenger();
        const RegisterFacts target(reg);
        if (isBitfield(target)) {
            const uint32_t whole = readOne(transaction, holder(target));
            *value = signedValue(static_cast<uint32_t>(fieldValue(target, whole))).Detach();
        } else if (isRegister(target)) {
            *value = signedValue(readOne(transaction, target)).Detach();
        } else {
            throw kcl::Exception::invalidParameter();
        }
    });
}

STDMETHODIMP RegAccessorMsgrImp::WriteRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT value)
{
    return comOperation(kSource, [&] {
        requireParameter(transaction);
        requireParameter(reg);
        messenger();
        // Converted before the field's register is read, so a bad value fails without a message
        // being sent.
        const uint32_t pattern = registerPattern(value);
        const RegisterFacts target(reg);
        Pair pair{target, pattern};
        // The pair already describes a plain register; for a field both parts are replaced, the
        // target by the holder and the value by the holder's current value with the field merged
        // in, which keeps the other bits.
        if (isBitfield(target)) {
            pair.target = holder(target);
            pair.value = static_cast<uint32_t>(mergedValue(target, readOne(transaction, pair.target), pattern));
        } else if (!isRegister(target)) {
            throw kcl::Exception::invalidParameter();
        }
        const std::vector<RequestBytes> built = createWriteCommand({pair});
        if (built.size() != 1)
            throw ERegAccessor(errors::regAccessorInternal, L"%s", L"createWriteCommand");
        executeWriteCommand(transaction, built.front());
    });
}

// Reads the collected registers together and appends their values in order, then empties pending
// for the next run. An empty list returns early, as two fields in a row leave nothing to read
// between them.
void RegAccessorMsgrImp::readFlush(IKV_Transaction* transaction, std::vector<RegisterFacts>& pending,
                                   std::vector<_variant_t>& values)
{
    if (pending.empty())
        return;
    for (const RequestBytes& request : createReadCommand(pending))
        for (uint32_t value : executeReadCommand(transaction, request))
            values.push_back(signedValue(value));
    pending.clear();
}

STDMETHODIMP RegAccessorMsgrImp::ReadRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY** values)
{
    return comOperation(kSource, [&] {
        requireParameter(transaction);
        requireParameter(registers);
        requireParameter(values);
        messenger();
        const kcl::detail::VariantArrayReader list(registers);
        std::vector<RegisterFacts> targets;
        // The whole list is checked before the first exchange, so an invalid element costs no
        // traffic.
        for (long i = 0; i < list.count(); ++i) {
            std::optional<RegisterFacts> target = RegisterFacts::ofElement(list.at(i));
            if (!target || (!isRegister(*target) && !isBitfield(*target)))
                throw kcl::Exception::invalidParameter();
            targets.push_back(std::move(*target));
        }
        std::vector<RegisterFacts> pending;
        std::vector<_variant_t> read;
        // Plain registers gather in pending until a field or the end of the list forces a read.
        // For R1, R2, a field, R3 that means R1 and R2 together, the field's register alone, then
        // R3, so results stay in list order.
        for (const RegisterFacts& target : targets) {
            if (isRegister(target)) {
                pending.push_back(target);
                continue;
            }
            readFlush(transaction, pending, read);
            const uint32_t whole = readOne(transaction, holder(target));
            read.emplace_back(static_cast<unsigned long>(fieldValue(target, whole)));
        }
        readFlush(transaction, pending, read);
        kcl::detail::NewVariantArray result(static_cast<long>(read.size()));
        for (size_t i = 0; i < read.size(); ++i)
            result.elements()[i] = read[i].Detach();
        *values = result.release();
    });
}

STDMETHODIMP RegAccessorMsgrImp::WriteRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY* values)
{
    return comOperation(kSource, [&] {
        requireParameter(transaction);
        requireParameter(registers);
        requireParameter(values);
        messenger();
        const kcl::detail::VariantArrayReader list(registers);
        const kcl::detail::VariantArrayReader written(values);
        if (list.count() != written.count())
            throw kcl::Exception::invalidParameter();
        std::vector<Pair> pairs;
        // The value each register of the call will hold, so that two fields of one register
        // both keep their change.
        std::map<long, uint32_t> planned;
        for (long i = 0; i < list.count(); ++i) {
            const std::optional<RegisterFacts> found = RegisterFacts::ofElement(list.at(i));
            if (!found)
                throw kcl::Exception::invalidParameter();
            const RegisterFacts& target = *found;
            const uint32_t pattern = registerPattern(written.at(i));
            Pair pair{target, pattern};
            if (isBitfield(target)) {
                pair.target = holder(target);
                const long key = pair.target.number(L"Address");
                const auto found = planned.find(key);
                // The register is read only when no earlier element planned it. If it holds 0x00
                // and bits 0-3 and 4-7 get 5 and 3, the first field plans 0x05 and the second
                // starts from that and gives 0x35.
                const uint32_t current = found != planned.end() ? found->second : readOne(transaction, pair.target);
                pair.value = static_cast<uint32_t>(mergedValue(target, current, pattern));
            } else if (!isRegister(target)) {
                throw kcl::Exception::invalidParameter();
            }
            // Set for plain registers as well, so a field after them merges into the new value
            // instead of the one still in the device.
            planned[pair.target.number(L"Address")] = pair.value;
            // Elements are not combined: two fields of one register yield two pairs, and the later
            // one carries both changes.
            pairs.push_back(pair);
        }
        // Writing starts after the entire list has been converted and merged, so an invalid
        // element fails before any write.
        for (const RequestBytes& request : createWriteCommand(pairs))
            executeWriteCommand(transaction, request);
    });
}

} // namespace CKavrel
