/*
 * Offers flash operations as typed COM calls on three features. The two messenger features share
 * connection, read, erase, checksum and id through one template and differ in Write: one pushes
 * fast blocks through a raw channel, the other fills the chip buffer. The aux feature does its
 * work through a memory accessor. Connect fills the interface pointers that the joins and
 * operations depend on. Operations convert their arguments first, then talk to the board inside
 * runOperation, and store an output after it has succeeded.
 */
#include "FlashFeatures.h"

#include "AuxFlashExchanges.h"
#include "ChipBufferWrite.h"
#include "CommandRun.h"
#include "FastBlock.h"
#include "FlashImage.h"
#include "FlashRequests.h"
#include "NumberText.h"

#include <kcl/Conversions.h>

#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

// Connect, LoadFromProperties and the aux Disconnect give this interface id to comOperation; the
// flash operations give IID_IKV_Flash instead.
const GUID& kFeatureSource = IID_IKV_ElectronicComponentFeature;

constexpr TypedOperationNames kReadNames{L"Flash read started", L"Flash read ended"};
constexpr TypedOperationNames kWriteNames{L"Flash write started", L"Flash write ended"};
constexpr TypedOperationNames kEraseNames{L"Flash erase started", L"Flash erase ended"};
constexpr TypedOperationNames kCrcNames{L"Flash crc started", L"Flash crc ended"};
constexpr TypedOperationNames kIdNames{L"Flash ID started", L"Flash ID ended"};

long signedValue(const VARIANT& value)
{
    // The converted temporary lives to the end of this statement, so the number is copied out
    // before it is destroyed.
    return V_I4(&convertedArgument(value, VT_I4).GetVARIANT());
}

// Called before the operation starts, so a null output pointer is refused without a board
// exchange.
void requireOutput(const void* pointer)
{
    if (!pointer)
        throw kcl::Exception::invalidParameter();
}

// The image of Write's data; "Invalid parameter." for none.
SAFEARRAY* imageOf(SAFEARRAY** data)
{
    if (!data || !*data)
        throw kcl::Exception::invalidParameter();
    return *data;
}

void putI4(VARIANT* result, long value)
{
    // Releases what the caller's variant held before it is overwritten; the caller must therefore
    // pass an initialised variant.
    VariantClear(result);
    V_VT(result) = VT_I4;
    V_I4(result) = value;
}

// The component's "CommandTimeout" (the property's failure when it has none).
unsigned long componentTimeout(IKV_ElectronicComponent* component)
{
    if (!component)
        _com_issue_error(E_POINTER);
    return kcl::toUnsigned32(chain::textOf(chain::propertyText(IKV_PropertiesPtr(component), L"CommandTimeout")));
}

// Negative numbers are let through here; FlashAuxCommandImp::Write clamps the ones it uses.
long ownSigned(IKV_Properties* feature, const wchar_t* name, long fallback)
{
    if (!chain::hasProperty(feature, name))
        return fallback;
    return parseSigned(chain::textOf(chain::propertyText(feature, name)));
}

// Used by the chip buffer write; the fast block write passes a default AckCheck instead.
constexpr AckCheck kTypedAck{.onlyNakRefuses = true};

} // namespace

// The base class connects first. Then the connected user messenger is looked up, its "Raw"
// property gives the uid of the raw feature, and that feature must offer a stream or I2C.
template <class T>
STDMETHODIMP MessengerFlashFeature<T>::Connect()
{
    // An established connection is kept as it is; the raw channel is not looked up again.
    if (this->connected())
        return S_OK;
    const HRESULT hr = TypedMessengerFeature<T, IKV_Flash, IID_IKV_Flash, EFlash, kMessengerFlash>::Connect();
    if (FAILED(hr))
        return hr;
    return comOperation(kFeatureSource, [&] {
        try {
            const IKV_ElectronicComponentFeaturePtr messengerFeature =
                chain::findFeature(this->component(), {L"Connected", L"true", L"FeatureType", L"Messenger", L"User", L"true"});
            if (!messengerFeature)
                throw EFlash(errors::flashNotConnected);
            const _bstr_t rawUid = chain::propertyText(IKV_PropertiesPtr(messengerFeature), L"Raw");
            // The lookup may yield no feature; both interface pointers then stay null and the test
            // below raises the error.
            IKV_ElectronicComponentFeaturePtr raw;
            chain::check(this->component()->GetFeature(rawUid, &raw), this->component(), IID_IKV_ElectronicComponent);
            const IKV_StreamPtr stream = raw ? chain::innerInterface<IKV_StreamPtr>(raw) : nullptr;
            const IKV_I2CPtr i2c = raw ? chain::innerInterface<IKV_I2CPtr>(raw) : nullptr;
            if (!stream && !i2c)
                throw EFlash(errors::flashNotConnected);
            m_rawStream.set(stream);
            m_rawI2C.set(i2c);
        } catch (...) {
            // The base is already connected at this point. Without the undo, connected() could
            // stay true and the next Connect would return S_OK with no raw channel set.
            this->Disconnect();
            throw;
        }
    });
}

// Drops both raw pointers whatever the state, so it also serves to undo a half-finished Connect.
template <class T>
STDMETHODIMP MessengerFlashFeature<T>::Disconnect()
{
    m_rawStream.clear();
    m_rawI2C.clear();
    return TypedMessengerFeature<T, IKV_Flash, IID_IKV_Flash, EFlash, kMessengerFlash>::Disconnect();
}

template <class T>
STDMETHODIMP MessengerFlashFeature<T>::LoadFromProperties()
{
    return comOperation(kFeatureSource, [&] {
        this->loadTimeouts();
        // Both waits are read without a hasProperty test or a fallback, unlike the optional
        // settings of the aux feature.
        this->m_waitAfterSend = parseSigned(chain::textOf(chain::propertyText(this, L"WaitAfterMessengerSend")));
        this->m_waitBeforeReceive = parseSigned(chain::textOf(chain::propertyText(this, L"WaitBeforeMessengerReceive")));
    });
}

// After the base join, one raw channel joins too: the stream if there is one, else I2C. This is
// the same preference that the fast block exchange follows.
template <class T>
STDMETHODIMP MessengerFlashFeature<T>::JoinTransaction(IKV_Transaction* transaction)
{
    const HRESULT hr = TypedMessengerFeature<T, IKV_Flash, IID_IKV_Flash, EFlash, kMessengerFlash>::JoinTransaction(transaction);
    if (FAILED(hr))
        return hr;
    return comOperation(IID_IKV_Resource, [&] {
        if (const IKV_StreamPtr stream = rawStream())
            chain::joinInner(stream, transaction);
        else if (const IKV_I2CPtr i2c = rawI2C())
            chain::joinInner(i2c, transaction);
    });
}

// Makes the exchange function for one operation with a fixed time-out. It holds this and the
// transaction as bare pointers, so it must not outlive the operation.
template <class T>
BoardExchange MessengerFlashFeature<T>::exchangeWithin(IKV_Transaction* transaction, long timeout)
{
    return [this, transaction, timeout](SAFEARRAY* request) {
        // Fetched anew for each request, so a messenger that has gone meanwhile ends in E_POINTER
        // instead of a call through null.
        const IKV_MessengerPtr messenger = this->messenger();
        if (!messenger)
            _com_issue_error(E_POINTER);
        return messengerExchange(messenger, transaction, timeout)(request);
    };
}

template <class T>
STDMETHODIMP MessengerFlashFeature<T>::Read(IKV_Transaction* transaction, VARIANT address, VARIANT size, SAFEARRAY** data)
{
    return comOperation(IID_IKV_Flash, [&] {
        requireOutput(data);
        const long first = signedValue(address);
        const long count = signedValue(size);
        // Declared outside the lambda so that the data outlives runOperation; release() then hands
        // the array to the caller, who must destroy it. A failure that throws leaves *data
        // untouched.
        ArrayHolder read;
        this->runOperation(transaction, kReadNames, [&](IKV_Transaction* running) {
            const IKV_MessengerPtr messenger = this->messenger();
            if (!messenger)
                _com_issue_error(E_POINTER);
            long maxSend = 0;
            // The messenger's send limit is queried for each read and passed on to readFlash.
            chain::check(messenger->MaxSendSize(&maxSend), messenger, IID_IKV_Messenger);
            read.reset(readFlash(exchangeWithin(running, this->m_commandTimeout), static_cast<uint32_t>(first),
                                 static_cast<uint32_t>(count), maxSend,
                                 [running](double done) { reportProgress(running, done); }));
        });
        *data = read.release();
    });
}

template <class T>
STDMETHODIMP MessengerFlashFeature<T>::EraseAll(IKV_Transaction* transaction)
{
    // 0xFFFF stands for the whole flash in place of a sector number.
    _variant_t all(0xFFFFL, VT_I4);
    return Erase(transaction, all);
}

template <class T>
STDMETHODIMP MessengerFlashFeature<T>::Erase(IKV_Transaction* transaction, VARIANT sector)
{
    return comOperation(IID_IKV_Flash, [&] {
        // Erase takes the component's CommandTimeout, not the feature's m_commandTimeout that the
        // other exchanges use. It is read before the operation starts, so a missing property fails
        // early.
        const auto timeout = static_cast<long>(componentTimeout(this->component()));
        const long which = signedValue(sector);
        this->runOperation(transaction, kEraseNames, [&](IKV_Transaction* running) {
            // The cast keeps the low 16 bits: sector 0x10003 would be sent as 3.
            eraseFlash(exchangeWithin(running, timeout), static_cast<uint16_t>(which));
        });
    });
}

template <class T>
STDMETHODIMP MessengerFlashFeature<T>::GetCRC(IKV_Transaction* transaction, VARIANT address, VARIANT size, VARIANT* crc)
{
    return comOperation(IID_IKV_Flash, [&] {
        requireOutput(crc);
        const long first = signedValue(address);
        const long count = signedValue(size);
        long value = 0;
        this->runOperation(transaction, kCrcNames, [&](IKV_Transaction* running) {
            // The signed arguments are reinterpreted as 32-bit unsigned numbers, so -1 becomes
            // 0xFFFFFFFF.
            value = flashChecksum(exchangeWithin(running, this->m_commandTimeout), static_cast<uint32_t>(first),
                                  static_cast<uint32_t>(count));
        });
        // Written after runOperation returns, so a failed operation that throws leaves the
        // caller's variant alone.
        putI4(crc, value);
    });
}

template <class T>
STDMETHODIMP MessengerFlashFeature<T>::GetID(IKV_Transaction* transaction, VARIANT* id)
{
    return comOperation(IID_IKV_Flash, [&] {
        requireOutput(id);
        long value = 0;
        this->runOperation(transaction, kIdNames, [&](IKV_Transaction* running) {
            // Asks for the id as a checksum, as FlashIDImp does, but with the default options of
            // flashChecksum.
            value = flashChecksum(exchangeWithin(running, this->m_commandTimeout), kFlashIdAddress, kFlashIdSize);
        });
        putI4(id, value);
    });
}

// The template's members are defined in this source file, so they must be instantiated here for
// the linker to find them; another class built on the template needs its own line.
template class MessengerFlashFeature<FlashCommandImp>;
template class MessengerFlashFeature<FlashCommand2Imp>;

// Sends the image block by block as fast blocks. There is no retry here: a block that raises an
// error ends the whole write.
STDMETHODIMP FlashCommandImp::Write(IKV_Transaction* transaction, SAFEARRAY** data, VARIANT offset)
{
    return comOperation(IID_IKV_Flash, [&] {
        const FlashImage image(imageOf(data));
        const long shift = signedValue(offset);
        runOperation(transaction, kWriteNames, [&](IKV_Transaction* running) {
            // A component without the property gets blocks based on 4096 bytes.
            const unsigned long chunkMax = componentNumber(component(), L"ChipBufferSize", 4096);
            // These smart pointers keep the interfaces alive while path holds them as bare
            // pointers, so they must outlive it.
            const IKV_MessengerPtr link = messenger();
            const IKV_StreamPtr stream = rawStream();
            const IKV_I2CPtr i2c = rawI2C();
            const FastBlockPath path{link, stream, i2c, m_commandTimeout, static_cast<unsigned long>(m_waitAfterSend),
                                     static_cast<unsigned long>(m_waitBeforeReceive), &clock()};
            // The shift is signed and can move the image down: lower bound 0x1000 with shift
            // -0x100 starts at 0xF00.
            forEachBlock(image, static_cast<uint32_t>(image.lowerBound() + shift), chunkMax, 0xFF,
                         [&](uint32_t address, const FlashBytes& bytes) {
                             // With false, the two zero bytes before the CRC keep the type of the
                             // other bytes; FastFlashWriteImp passes true.
                             const ArrayHolder block = fastBlockArray(blockImage(address, bytes), false);
                             pushFastBlock(path, running, block.get(), {});
                         },
                         [running](double done) { reportProgress(running, done); });
        });
    });
}

// Writes through the chip buffer instead of the raw channel, although the shared Connect still
// requires one.
STDMETHODIMP FlashCommand2Imp::Write(IKV_Transaction* transaction, SAFEARRAY** data, VARIANT offset)
{
    return comOperation(IID_IKV_Flash, [&] {
        const FlashImage image(imageOf(data));
        // Taken as unsigned, so unlike the signed shift of FlashCommandImp it covers the upper
        // half of the 32-bit range.
        const auto shift = static_cast<uint32_t>(unsignedArgument(offset, VT_UI4));
        runOperation(transaction, kWriteNames, [&](IKV_Transaction* running) {
            const ChipBuffer buffer{componentNumber(component(), L"ChipBufferAddress", 0),
                                    componentNumber(component(), L"ChipBufferSize", 4096)};
            long maxReceive = 0;
            // The receive limit is asked for when the buffer address fits in 16 bits; above 0xFFFF
            // it stays 0, as in FlashWriteImp.
            if (buffer.address <= 0xFFFF) {
                const IKV_MessengerPtr link = messenger();
                if (!link)
                    _com_issue_error(E_POINTER);
                chain::check(link->MaxReceiveSize(&maxReceive), link, IID_IKV_Messenger);
            }
            writeThroughChipBuffer(exchangeWithin(running, m_commandTimeout), image, shift, buffer, maxReceive,
                                   [running](double done) { reportProgress(running, done); }, kTypedAck);
        });
    });
}

// Requires two connected features on the component: the physical connector, which is checked but
// not kept, and the memory-in feature, whose accessor the operations use.
STDMETHODIMP FlashAuxCommandImp::Connect()
{
    return comOperation(kFeatureSource, [&] {
        if (connected())
            return;
        // Held to the end of the lambda and released by its destructor, also when an error is
        // thrown.
        const ztk::single_lock lock(featureLock(), true);
        try {
            const IKV_ElectronicComponentPtr owner = component();
            if (!owner)
                throw EFlash(errors::flashNoFeature);
            const _bstr_t uid = chain::propertyText(this, L"PhysicalConnector");
            IKV_ElectronicComponentFeaturePtr connector;
            chain::check(owner->GetFeature(uid, &connector), owner, IID_IKV_ElectronicComponent);
            if (!connector)
                throw EFlash(errors::flashNoFeature);
            if (!chain::isConnected(connector))
                throw EFlash(errors::flashConnectorNotConnected);
            // The search does not filter on the connection state, so a feature that is present but
            // not connected gets its own error below.
            const IKV_ElectronicComponentFeaturePtr memoryIn = chain::findFeature(owner, {L"FeatureType", L"MemoryIn"});
            if (!memoryIn)
                throw EFlash(errors::flashNoFeature);
            if (!chain::isConnected(memoryIn))
                throw EFlash(errors::flashNotConnected);
            // The accessor is stored before the flag is set, so the feature does not report itself
            // connected while the accessor is still missing.
            m_memoryAccessor.set(chain::innerInterface<IKV_MemoryAccessorPtr>(memoryIn));
            setConnected(true);
        } catch (...) {
            setConnected(false);
            throw;
        }
    });
}

STDMETHODIMP FlashAuxCommandImp::Disconnect()
{
    return comOperation(kFeatureSource, [&] {
        if (!connected())
            return;
        // The reverse order of Connect: the flag falls first, then the accessor is dropped.
        setConnected(false);
        m_memoryAccessor.clear();
    });
}

STDMETHODIMP FlashAuxCommandImp::LoadFromProperties()
{
    return comOperation(kFeatureSource, [&] {
        // Without a component or without the property, the current chip buffer size stays as it
        // is.
        if (const IKV_PropertiesPtr owner = IKV_PropertiesPtr(component()); owner && chain::hasProperty(owner, L"ChipBufferSize"))
            m_chipBufferSize = parseSigned(chain::textOf(chain::propertyText(owner, L"ChipBufferSize")));
        // The last two settings come from the feature itself, and each keeps its current value
        // when the property is missing.
        m_maxTransactionTimeout = ownSigned(this, L"MaxTransactionTimeout", m_maxTransactionTimeout);
        m_fastFlashRawSplitSize = ownSigned(this, L"FastFlashRawSplitSize", m_fastFlashRawSplitSize);
    });
}

STDMETHODIMP FlashAuxCommandImp::JoinTransaction(IKV_Transaction* transaction)
{
    return comOperation(IID_IKV_Resource, [&] {
        if (!transaction)
            throw kcl::Exception::invalidParameter();
        // Before Connect or after Disconnect there is no accessor, and the join fails with
        // E_POINTER.
        const IKV_MemoryAccessorPtr memory = m_memoryAccessor.get();
        if (!memory)
            _com_issue_error(E_POINTER);
        chain::joinInner(memory, transaction);
    });
}

STDMETHODIMP FlashAuxCommandImp::Write(IKV_Transaction* transaction, SAFEARRAY** data, VARIANT offset)
{
    return comOperation(IID_IKV_Flash, [&] {
        const FlashImage image(imageOf(data));
        const long shift = signedValue(offset);
        runOperation(transaction, kWriteNames, [&](IKV_Transaction* running) {
            const IKV_MemoryAccessorPtr memory = m_memoryAccessor.get();
            AuxMailbox box(memory, running, m_clock);
            // Negative settings become 0 first; converted directly, -1 would turn into 4294967295.
            const auto positive = [](long value) { return static_cast<unsigned long>(value < 0 ? 0 : value); };
            // Uses the same frame form as FastFastFlashWriteAuxImp, with the sizes loaded by
            // LoadFromProperties; the signed shift is added to the image's lower bound.
            auxWriteImage(box, image,
                          {.form = AuxBlockForm::fastFrames,
                           .start = static_cast<uint32_t>(image.lowerBound() + shift),
                           .chipBufferSize = positive(m_chipBufferSize),
                           .splitSize = positive(m_fastFlashRawSplitSize),
                           .verdict = {}},
                          [running](double done) { reportProgress(running, done); });
        });
    });
}

STDMETHODIMP FlashAuxCommandImp::EraseAll(IKV_Transaction* transaction)
{
    // The same whole-flash value as in the messenger features, passed on to Erase.
    _variant_t all(0xFFFFL, VT_I4);
    return Erase(transaction, all);
}

STDMETHODIMP FlashAuxCommandImp::Erase(IKV_Transaction* transaction, VARIANT sector)
{
    return comOperation(IID_IKV_Flash, [&] {
        // The division is done on whole numbers before the conversion to double, so 2500 gives 2.0
        // and not 2.5.
        const double limit = static_cast<double>(componentTimeout(component()) / 1000);
        const long which = signedValue(sector);
        runOperation(transaction, kEraseNames, [&](IKV_Transaction* running) {
            const IKV_MemoryAccessorPtr memory = m_memoryAccessor.get();
            AuxMailbox box(memory, running, m_clock);
            // The accessor, mailbox and exchange belong to this one operation; the default check
            // applies, unlike in FlashEraseAuxImp.
            auxErase(box, static_cast<uint16_t>(which), limit, {});
        });
    });
}

STDMETHODIMP FlashAuxCommandImp::GetCRC(IKV_Transaction* transaction, VARIANT address, VARIANT size, VARIANT* crc)
{
    return comOperation(IID_IKV_Flash, [&] {
        requireOutput(crc);
        const long first = signedValue(address);
        const long count = signedValue(size);
        long value = 0;
        runOperation(transaction, kCrcNames, [&](IKV_Transaction* running) {
            const IKV_MemoryAccessorPtr memory = m_memoryAccessor.get();
            AuxMailbox box(memory, running, m_clock);
            // The checksum is kept in a local and reaches the caller's variant as VT_I4 once the
            // operation has ended.
            value = auxChecksum(box, static_cast<uint32_t>(first), static_cast<uint32_t>(count));
        });
        putI4(crc, value);
    });
}

STDMETHODIMP FlashAuxCommandImp::GetID(IKV_Transaction* transaction, VARIANT* id)
{
    return comOperation(IID_IKV_Flash, [&] {
        requireOutput(id);
        long value = 0;
        runOperation(transaction, kIdNames, [&](IKV_Transaction* running) {
            const IKV_MemoryAccessorPtr memory = m_memoryAccessor.get();
            AuxMailbox box(memory, running, m_clock);
            // The aux path has its own id exchange, where the messenger features ask for a
            // checksum at a fixed address.
            value = auxFlashId(box);
        });
        putI4(id, value);
    });
}

} // namespace CKavrel
