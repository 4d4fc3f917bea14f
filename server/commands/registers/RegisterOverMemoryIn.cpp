/*
 * Reads and writes a chip register, or one bit field of it, through the memory accessor that
 * Connect finds on the component and Disconnect lets go. Execute checks the argument count and the
 * object, takes the address and size from the object's properties, and moves whole bytes through
 * the accessor. The byte order is settled earlier, when putref_ElectronicComponent is given the
 * component. A bit field goes by way of the register it refers to, so writing one reads that
 * register first and puts the merged value back.
 */
#include "RegisterOverMemoryIn.h"

#include "CKavrelExe7.h"
#include "ChainLinks.h"
#include "ComOperation.h"
#include "CommandErrors.h"
#include "RegisterErrors.h"
#include "RegisterObjects.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>

#include <memory>
#include <string>

namespace CKavrel {
namespace {

using namespace registers;
using HeldArray = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

const ValueDescriptionFields kDatabaseObject{.name = L"DatabaseObject", .type = 4};
// The upper limit is 2^32 - 1, the largest value the 32-bit register arithmetic below can hold.
const ValueDescriptionFields kValue{.name = L"value", .type = 1, .maxValue = 4294967295.0};

// A register's place in memory.
struct MemoryPlace {
    long address = 0;
    long byteCount = 0;
};

// "Address" and "BitSize" read as numbers; a register of no whole byte cannot be reached.
MemoryPlace placeOf(IKV_DatabaseObject* object)
{
    // Kept in a variable because the error names the register by its address text, even when
    // BitSize is the property that does not parse.
    const std::wstring addressText = propertyText(object, L"Address");
    MemoryPlace place;
    long bitSize = 0;
    if (!kcl::parseInteger(addressText.c_str(), place.address) ||
        !kcl::parseInteger(propertyText(object, L"BitSize").c_str(), bitSize) || bitSize <= 0)
        throw ECommonCommandImp(errors::commandInvalidValue, L"Check register %s", addressText.c_str());
    // Rounded up to whole bytes: 8 bits give 1, 12 bits give (12 + 7) / 8 = 2.
    place.byteCount = (bitSize + 7) / 8;
    return place;
}

// StartBit and EndBit of a field, StartBit checked first.
std::pair<long, long> bitsOf(IKV_DatabaseObject* field)
{
    long startBit = 0;
    long endBit = 0;
    // Serves the error texts only; a field without a name still works.
    const std::wstring name = propertyText(field, L"Name");
    if (!kcl::parseInteger(propertyText(field, L"StartBit").c_str(), startBit))
        throw ECommonCommandImp(errors::commandInvalidValue, L"Check StartBit %s", name.c_str());
    if (!kcl::parseInteger(propertyText(field, L"EndBit").c_str(), endBit))
        throw ECommonCommandImp(errors::commandInvalidValue, L"Check EndBit %s", name.c_str());
    return {startBit, endBit};
}

// An object without "ObjectType" yields an empty text and is therefore handled as a register.
bool isBitfield(IKV_DatabaseObject* object)
{
    return propertyText(object, L"ObjectType") == L"Bitfield";
}

IKV_DatabaseObjectPtr objectArgument(const kcl::detail::VariantArrayReader& list, long expected)
{
    // The count has to match exactly, so surplus arguments are refused too, and element 0 is read
    // only once it is known to exist.
    if (list.count() != expected)
        throw ECommonCommandImp(errors::commandInvalidCount);
    const IKV_DatabaseObjectPtr object = databaseObjectOf(list.at(0));
    if (!object)
        throw ECommonCommandImp(errors::commandInvalidValue);
    return object;
}

// A caller's argument array; an absent one holds nothing.
std::unique_ptr<kcl::detail::VariantArrayReader> readerOf(SAFEARRAY* arguments)
{
    if (!arguments)
        throw ECommonCommandImp(errors::commandInvalidCount);
    return std::make_unique<kcl::detail::VariantArrayReader>(arguments);
}

} // namespace

STDMETHODIMP RegisterMemInCommand::Connect()
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        if (connected())
            return;
        try {
            const IKV_ElectronicComponentPtr owner = component();
            const IKV_ElectronicComponentFeaturePtr feature =
                owner ? chain::findFeature(owner, {L"FeatureType", L"MemoryIn"}) : nullptr;
            m_memory = feature ? chain::innerInterface<IKV_MemoryAccessorPtr>(feature) : nullptr;
            // A component that is not set, a feature that is not found and a null accessor all end
            // in this one error.
            if (!m_memory)
                throw ERegisterMemIn(errors::registerMemInNoFeature);
            // The feature has to be connected beforehand; this command does not connect it.
            if (!chain::isConnected(feature))
                throw ERegisterMemIn(errors::registerMemInNotConnected);
            setConnected(true);
        } catch (...) {
            // The accessor is stored before the connection check, so a failure there must drop it
            // again, or an unconnected command would keep holding it.
            m_memory = nullptr;
            setConnected(false);
            throw;
        }
    });
}

STDMETHODIMP RegisterMemInCommand::Disconnect()
{
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        if (!connected())
            return;
        m_memory = nullptr;
        setConnected(false);
    });
}

STDMETHODIMP RegisterMemInCommand::putref_ElectronicComponent(IKV_ElectronicComponent* owner)
{
    const HRESULT hr = PlainCommandImp::putref_ElectronicComponent(owner);
    if (FAILED(hr))
        return hr;
    return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
        // Reset first, so that the byte order of an earlier component does not carry over; a null
        // component leaves least significant byte first.
        m_bigEndian = false;
        if (!owner)
            return;
        const IKV_PropertiesPtr properties(owner);
        m_bigEndian = properties && chain::hasProperty(properties, L"Endianness") &&
                      std::wstring(chain::textOf(chain::propertyText(properties, L"Endianness"))) == L"BigEndian";
    });
}

ATL::CComPtr<IKV_Resource> RegisterMemInCommand::getInnerResource()
{
    const IKV_MemoryAccessorPtr held = m_memory;
    // Being unconnected is no error here, unlike in memory(), which raises E_POINTER.
    if (!held)
        return nullptr;
    const IKV_ResourcePtr resource = chain::innerInterface<IKV_ResourcePtr>(held);
    return ATL::CComPtr<IKV_Resource>(resource.GetInterfacePtr());
}

IKV_MemoryAccessorPtr RegisterMemInCommand::memory()
{
    const IKV_MemoryAccessorPtr held = m_memory;
    if (!held)
        _com_issue_error(E_POINTER);
    return held;
}

std::uint32_t RegisterMemInCommand::readRegisterBytes(IKV_Transaction* transaction, IKV_DatabaseObject* object)
{
    const MemoryPlace place = placeOf(object);
    const IKV_MemoryAccessorPtr accessor = memory();
    SAFEARRAY* bytes = nullptr;
    chain::check(accessor->Read(transaction, place.address, place.byteCount, &bytes), accessor, IID_IKV_MemoryAccessor);
    // Takes ownership before the elements are converted, so the array is freed even if a
    // conversion throws.
    const HeldArray held(bytes);
    const kcl::detail::VariantArrayReader list(bytes);
    std::uint32_t value = 0;
    for (long i = 0; i < list.count(); ++i) {
        const std::uint32_t byte = kcl::detail::toByte(list.at(i));
        // The bytes 12 34 (hex) become 0x1234 in big-endian order and 0x3412 otherwise. The limit
        // on i in the second branch keeps the shift below 32 bits, beyond which it would be
        // undefined.
        if (m_bigEndian)
            value = (value << 8) | byte; // bytes beyond four push the first ones out
        else if (i < 4)
            value |= byte << (8 * i);
    }
    return value;
}

void RegisterMemInCommand::writeRegisterBytes(IKV_Transaction* transaction, IKV_DatabaseObject* object, std::uint32_t value)
{
    const MemoryPlace place = placeOf(object);
    const IKV_MemoryAccessorPtr accessor = memory();
    kcl::detail::NewVariantArray bytes(place.byteCount);
    for (long i = 0; i < place.byteCount; ++i) {
        // For three bytes of 0x123456, big-endian order gives significances 2, 1, 0 and so 12 34
        // 56; the other order gives 56 34 12.
        const long significance = m_bigEndian ? place.byteCount - 1 - i : i; // in bytes
        V_VT(&bytes.elements()[i]) = VT_UI1;
        // A register wider than four bytes gets zeros in the bytes the 32-bit value does not
        // reach.
        V_UI1(&bytes.elements()[i]) = significance < 4 ? static_cast<BYTE>(value >> (8 * significance)) : 0;
    }
    const HeldArray held(bytes.release());
    chain::check(accessor->Write(transaction, place.address, held.get()), accessor, IID_IKV_MemoryAccessor);
}

void RegisterReadMemInImp::describeParameters()
{
    describe({kDatabaseObject}, {kValue});
}

STDMETHODIMP RegisterReadMemInImp::Execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    return comOperation(CLSID_RegisterReadMemIn, [&] {
        requireArgument(results);
        const auto list = readerOf(arguments);
        const IKV_DatabaseObjectPtr object = objectArgument(*list, 1);
        if (!isBitfield(object)) {
            *results = valueResult(readRegisterBytes(transaction, object));
            return;
        }
        // Address and size come from the register the field refers to, the bit range from the
        // field itself. With a register value of 0xAB, bits 4 to 7 give 0xA.
        const std::uint32_t registerValue = readRegisterBytes(transaction, referencedObject(object, L"Register"));
        const auto [startBit, endBit] = bitsOf(object);
        *results = valueResult(fieldValue(registerValue, startBit, endBit));
    });
}

void RegisterWriteMemInImp::describeParameters()
{
    describe({kDatabaseObject, kValue}, {});
}

STDMETHODIMP RegisterWriteMemInImp::Execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    return comOperation(CLSID_RegisterWriteMemIn, [&] {
        requireArgument(results);
        const auto list = readerOf(arguments);
        const IKV_DatabaseObjectPtr object = objectArgument(*list, 2);
        // Converted before any memory access, so a value that cannot be converted leaves the
        // register untouched.
        const std::uint32_t value = unsignedValueOf(list->at(1));
        if (!isBitfield(object)) {
            writeRegisterBytes(transaction, object, value);
        } else {
            const IKV_DatabaseObjectPtr holder = referencedObject(object, L"Register");
            const auto [startBit, endBit] = bitsOf(object);
            // The neighbouring bits have to survive, as only whole registers are written. With
            // 0xABCD in the register, bits 4 to 7 and the value 5, clearing the field leaves
            // 0xAB0D and adding 0x50 gives 0xAB5D. If the read fails, nothing is written.
            const std::uint32_t current = readRegisterBytes(transaction, holder);
            writeRegisterBytes(transaction, holder,
                               (current & ~fieldMask(startBit, endBit)) | fieldBits(value, startBit, endBit));
        }
        *results = noResults();
    });
}

} // namespace CKavrel
