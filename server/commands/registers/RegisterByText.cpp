/*
 * Reads or writes a register that the caller names by text, along one of two routes. Connect binds
 * the accessor and the optional cache under the feature lock; Disconnect, or a Connect that fails
 * on the cache, drops both. An execute asks resolve for the one matching database object and, if
 * there is one, leaves the transfer to the accessor. Otherwise addressOf turns the text into a
 * number and directExchange supplies the messenger for the fixed requests. The Error parameter
 * gives the shared base the read's or the write's own exceptions.
 */
#include "RegisterByText.h"

#include "ChainLinks.h"
#include "ComOperation.h"
#include "RegisterObjects.h"
#include "RegisterRequests.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>
#include <ztk/single_lock.h>

#include <memory>

namespace CKavrel {
namespace {

using HeldArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

constexpr std::uint32_t kMax16Bit = 0xFFFF;

// Maps an error type to its texts, so the shared base can throw either type. The primary template
// stays undefined, so a RegisterTextCommand over an error type without a specialization fails to
// compile.
template <class Error>
struct TextErrors;

template <>
struct TextErrors<ERegisterRead> {
    static constexpr const ERegisterRead::Text& notConnected = errors::registerReadNotConnected;
    static constexpr const ERegisterRead::Text& noCache = errors::registerReadNoCache;
    static constexpr const ERegisterRead::Text& notFound = errors::registerReadNotFound;
    static constexpr const ERegisterRead::Text& noMessenger = errors::registerReadNoMessenger;
};

template <>
struct TextErrors<ERegisterWrite> {
    static constexpr const ERegisterWrite::Text& notConnected = errors::registerWriteNotConnected;
    static constexpr const ERegisterWrite::Text& noCache = errors::registerWriteNoCache;
    static constexpr const ERegisterWrite::Text& notFound = errors::registerWriteNotFound;
    static constexpr const ERegisterWrite::Text& noMessenger = errors::registerWriteNoMessenger;
};

const ValueDescriptionFields kRegisterText{.name = L"address|name", .type = 3};
const ValueDescriptionFields kValue{.name = L"value", .type = 1, .maxValue = 4294967295.0};

// The database objects of a cache answer, which it takes over.
std::vector<IKV_DatabaseObjectPtr> objectsOf(SAFEARRAY* answer)
{
    std::vector<IKV_DatabaseObjectPtr> objects;
    if (!answer)
        return objects;
    // Owns the array from here, so it is destroyed on every way out, also when a conversion
    // throws. The returned pointers hold references of their own and outlive it.
    const HeldArray held(answer);
    const kcl::detail::VariantArrayReader list(answer);
    for (long i = 0; i < list.count(); ++i)
        if (const IKV_DatabaseObjectPtr object = registers::databaseObjectOf(list.at(i)))
            objects.push_back(object);
    return objects;
}

_bstr_t textArgument(const kcl::detail::VariantArrayReader& arguments)
{
    return kcl::detail::toText(arguments.at(0));
}

} // namespace

// Does nothing when already connected. The component must have a connected register accessor. The
// cache is optional, but one that exists must be connected and give its interface, or the whole
// connect fails.
template <class Error>
STDMETHODIMP RegisterTextCommand<Error>::Connect()
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        const IKV_ElectronicComponentPtr owner = component();
        if (!owner)
            throw Error(TextErrors<Error>::notConnected);
        const IKV_ElectronicComponentFeaturePtr accessorFeature =
            chain::findFeature(owner, {L"FeatureType", L"RegisterAccessor", L"Connected", L"true"});
        m_accessor = accessorFeature ? chain::innerInterface<IKV_RegisterAccessorPtr>(accessorFeature) : nullptr;
        if (!m_accessor)
            throw Error(TextErrors<Error>::notConnected);
        try {
            if (const IKV_ElectronicComponentFeaturePtr cacheFeature = chain::findFeature(owner, {L"FeatureType", L"RegisterCache"})) {
                if (!chain::isConnected(cacheFeature))
                    throw Error(TextErrors<Error>::notConnected);
                m_cache = chain::innerInterface<IKV_RegisterCachePtr>(cacheFeature);
                if (!m_cache)
                    throw Error(TextErrors<Error>::noCache);
            }
            setConnected(true);
        } catch (...) {
            // Drops the accessor bound above as well, so that a failed connect leaves no
            // half-bound command, and then passes the error on to comOperation.
            release();
            setConnected(false);
            throw;
        }
    });
}

template <class Error>
STDMETHODIMP RegisterTextCommand<Error>::Disconnect()
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        if (!connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        release();
        setConnected(false);
    });
}

template <class Error>
void RegisterTextCommand<Error>::release()
{
    m_cache = nullptr;
    m_accessor = nullptr;
}

template <class Error>
ATL::CComPtr<IKV_Resource> RegisterTextCommand<Error>::getInnerResource()
{
    if (!m_accessor)
        return nullptr;
    const IKV_ResourcePtr resource = chain::innerInterface<IKV_ResourcePtr>(m_accessor);
    return ATL::CComPtr<IKV_Resource>(resource.GetInterfacePtr());
}

// Tries the text as a name and, only when no object comes back, as an address. Two or more matches
// give null without a further try, and the caller then falls back to reading the text as a number.
template <class Error>
IKV_DatabaseObjectPtr RegisterTextCommand<Error>::resolve(const _bstr_t& text)
{
    if (!m_cache)
        return nullptr;
    SAFEARRAY* answer = nullptr;
    chain::check(m_cache->RegisterDatabaseObjectsByName(text, &answer), m_cache, IID_IKV_RegisterCache);
    std::vector<IKV_DatabaseObjectPtr> objects = objectsOf(answer);
    if (objects.empty()) {
        // The first array was destroyed by objectsOf. Without the reset, a second call that
        // succeeded but left the pointer untouched would have it freed again.
        answer = nullptr;
        // A failure here counts as no match, unlike one of the name lookup, which is raised.
        if (SUCCEEDED(m_cache->RegisterDatabaseObjectsByAddress(text, &answer)))
            objects = objectsOf(answer);
    }
    return objects.size() == 1 ? objects[0] : nullptr;
}

template <class Error>
std::uint32_t RegisterTextCommand<Error>::addressOf(const _bstr_t& text)
{
    long address = 0;
    if (!kcl::parseInteger(chain::textOf(text), address))
        throw Error(TextErrors<Error>::notFound);
    return static_cast<std::uint32_t>(address);
}

// Looks the messenger up on each call and not in Connect. The returned function holds the
// transaction as a raw pointer, so it must not be used after the transaction is gone.
template <class Error>
BoardExchange RegisterTextCommand<Error>::directExchange(IKV_Transaction* transaction)
{
    const IKV_ElectronicComponentPtr owner = component();
    const IKV_ElectronicComponentFeaturePtr messengerFeature = owner ? chain::userMessenger(owner) : nullptr;
    const IKV_MessengerPtr messenger =
        messengerFeature ? chain::innerInterface<IKV_MessengerPtr>(messengerFeature) : nullptr;
    if (!messenger)
        throw Error(TextErrors<Error>::noMessenger);
    // The owner cannot be null here, since the messenger was found through it. The timeout is read
    // once and shared by all requests of this exchange.
    const long timeout = static_cast<long>(
        kcl::toUnsigned32(chain::textOf(chain::propertyText(IKV_PropertiesPtr(owner), L"CommandTimeout"))));
    // The exchange keeps its own reference to the messenger.
    return [messenger, transaction, timeout](SAFEARRAY* request) {
        return messengerExchange(messenger, transaction, timeout)(request);
    };
}

template class RegisterTextCommand<ERegisterRead>;
template class RegisterTextCommand<ERegisterWrite>;

void RegisterReadByStrImp::describeParameters()
{
    describe({kRegisterText}, {kValue});
}

void RegisterReadByStrImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    registers::startTransaction(transaction, L"Reading register");
    const kcl::detail::VariantArrayReader list(arguments);
    const _bstr_t text = textArgument(list);
    // With an object the accessor does the transfer, and its value is passed on in the VARIANT
    // type it came in; the direct route below delivers VT_UI4.
    if (const IKV_DatabaseObjectPtr object = resolve(text)) {
        long address = 0;
        kcl::parseInteger(registers::propertyText(object, L"Address").c_str(), address);
        // Kept for GetResultText alone; the accessor is given the object itself.
        m_lastAddress = static_cast<std::uint32_t>(address);
        _variant_t value;
        chain::check(accessor()->ReadRegister(transaction, object, &value), accessor(), IID_IKV_RegisterAccessor);
        kcl::detail::NewVariantArray result(1);
        chain::check(VariantCopy(&result.elements()[0], &value), accessor(), IID_IKV_RegisterAccessor);
        *results = result.release();
        registers::finishTransaction(transaction);
        return;
    }
    m_lastAddress = addressOf(text);
    const BoardExchange exchange = directExchange(transaction);
    // Chosen by the address alone: 0xFFFF still goes out as a 16-bit request, 0x10000 as a 32-bit
    // one.
    const std::uint32_t value =
        m_lastAddress <= kMax16Bit ? readFixed16(exchange, m_lastAddress) : readFixed32(exchange, m_lastAddress);
    *results = registers::valueResult(value);
    registers::finishTransaction(transaction);
}

STDMETHODIMP RegisterReadByStrImp::GetResultText(SAFEARRAY* results, LONG, LONG, BSTR* text)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        const kcl::detail::VariantArrayReader list(results);
        // The results hold just the value, so the address comes from the latest execute; an empty
        // array prints as 0.
        const std::uint32_t value = list.count() > 0 ? registers::unsignedValueOf(list.at(0)) : 0;
        *text = _bstr_t(kcl::format(L"0x%X = 0x%X\r\n", m_lastAddress, value).c_str()).Detach();
    });
}

void RegisterWriteByStrImp::describeParameters()
{
    describe({kRegisterText, kValue}, {});
}

void RegisterWriteByStrImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    registers::startTransaction(transaction, L"Writing register");
    const kcl::detail::VariantArrayReader list(arguments);
    const _bstr_t text = textArgument(list);
    // Converted before the register is looked up, so an unusable value raises before anything is
    // written.
    const std::uint32_t value = registers::unsignedValueOf(list.at(1));
    if (const IKV_DatabaseObjectPtr object = resolve(text)) {
        chain::check(accessor()->WriteRegister(transaction, object, _variant_t(static_cast<unsigned long>(value))),
                     accessor(), IID_IKV_RegisterAccessor);
        *results = registers::noResults();
        registers::finishTransaction(transaction);
        return;
    }
    const std::uint32_t address = addressOf(text);
    const BoardExchange exchange = directExchange(transaction);
    // The value counts as well as the address: 0x10000 written to address 0x20 goes out as a
    // 32-bit request, since 16 bits cannot hold it.
    if (address <= kMax16Bit && value <= kMax16Bit)
        writeFixed16(exchange, address, value);
    else
        writeFixed32(exchange, address, value);
    *results = registers::noResults();
}

} // namespace CKavrel
