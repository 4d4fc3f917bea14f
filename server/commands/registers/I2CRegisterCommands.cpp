#include "registers/I2CRegisterCommands.h"

#include "ChainLinks.h"
#include "registers/I2CRegisterObjects.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>

#include <cwchar>

namespace CKavrel {
namespace {

using namespace i2cregisters;

constexpr unsigned long kLastAddress = 0x1FFF;

// What a run reads of its register or bit field.
struct I2CRegisterTarget {
    bool bitfield = false;
    unsigned long startBit = 0;
    unsigned long endBit = 0;
    _bstr_t addressText;
    unsigned long address = 0; // after the offset
    unsigned long bitSize = 0;
    long byteCount = 0;
};

unsigned long leadingDecimal(const _bstr_t& text)
{
    return std::wcstoul(chain::textOf(text), nullptr, 10);
}

// The register's "Address" (hexadecimal, the part before a point; unparsable: 0) less the
// offset, and its "BitSize" rounded up to bytes, which must be 1 or 2.
I2CRegisterTarget targetOf(IKV_DatabaseObject* object, unsigned long offset)
{
    I2CRegisterTarget target;
    target.bitfield = textIs(object, L"ObjectType", L"Bitfield");
    if (!target.bitfield && !textIs(object, L"ObjectType", L"Register"))
        throw ECommonCommandImp(errors::commandInvalidValue);
    IKV_DatabaseObjectPtr holder = object;
    if (target.bitfield) {
        target.startBit = leadingDecimal(textOf(object, L"StartBit"));
        target.endBit = leadingDecimal(textOf(object, L"EndBit"));
        holder = referencedObject(object, L"Register");
    }
    target.addressText = textOf(holder, L"Address");
    long first = 0;
    long second = 0;
    if (!kcl::parseHexPair(chain::textOf(target.addressText), first, second))
        first = 0;
    target.address = static_cast<unsigned long>(first) - offset;
    target.bitSize = chain::addressValue(chain::textOf(textOf(holder, L"BitSize")));
    target.byteCount = static_cast<long>((target.bitSize + 7) / 8);
    if (target.byteCount != 1 && target.byteCount != 2)
        throw EI2CRegisterAccess(errors::i2cRegisterUnsupportedSize, L" %d for register with address %s",
                                 static_cast<int>(target.byteCount), chain::textOf(target.addressText));
    return target;
}

void checkAddress(const I2CRegisterTarget& target, unsigned long offset)
{
    if (target.address > kLastAddress)
        throw EI2CRegisterAccess(errors::i2cRegisterUnsupportedAddress, L": %d",
                                 static_cast<int>(target.address + offset));
}

// The register's own bits (BitSize of 32 keeps all).
unsigned long registerMask(unsigned long bitSize)
{
    return 0xFFFFFFFFul >> ((32 - bitSize) % 32);
}

IKV_DatabaseObjectPtr objectArgument(SAFEARRAY* arguments, long expectedCount)
{
    const kcl::detail::VariantArrayReader values(arguments);
    if (values.count() != expectedCount)
        throw ECommonCommandImp(errors::commandInvalidCount);
    const IKV_DatabaseObjectPtr object = databaseObjectOf(values.at(0));
    if (!object)
        throw ECommonCommandImp(errors::commandInvalidValue);
    return object;
}

} // namespace

void I2CRegisterReadImp::describeParameters()
{
    describe({{.name = L"DatabaseObject", .type = 4}}, {{.name = L"value", .type = 1, .maxValue = 4294967295.0}});
}

void I2CRegisterReadImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const IKV_DatabaseObjectPtr object = objectArgument(arguments, 1);
    const IKV_I2CPtr i2c = selectDevice(transaction);
    if (textIs(object, L"access", L"indexed")) {
        *results = readIndexed(transaction, object);
        return;
    }
    const I2CRegisterTarget target = targetOf(object, addressOffset());
    checkAddress(target, addressOffset());
    const unsigned long raw = readValue(target.address, i2c, transaction, target.byteCount);
    const unsigned long value = target.bitfield ? (raw & (0xFFFFFFFFul >> ((31 - target.endBit) % 32))) >> (target.startBit % 32)
                                                : raw & registerMask(target.bitSize);
    *results = valueResult(value);
}

void I2CRegisterWriteImp::describeParameters()
{
    describe({{.name = L"DatabaseObject", .type = 4}, {.name = L"value", .type = 1, .maxValue = 65535.0}}, {});
}

void I2CRegisterWriteImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const IKV_DatabaseObjectPtr object = objectArgument(arguments, 2);
    const unsigned long value = unsignedOf(kcl::detail::VariantArrayReader(arguments).at(1));
    const IKV_I2CPtr i2c = selectDevice(transaction);
    if (textIs(object, L"access", L"indexed")) {
        writeIndexed(transaction, object, value);
        *results = noResults();
        return;
    }
    const I2CRegisterTarget target = targetOf(object, addressOffset());
    if (value > (target.byteCount == 1 ? 0xFFul : 0xFFFFul))
        throw ECommonCommandImp(errors::commandInvalidValue);
    checkAddress(target, addressOffset());
    if (target.bitfield) {
        const unsigned long field = fieldMask(target.startBit, target.endBit);
        const unsigned long raw = readValue(target.address, i2c, transaction, target.byteCount);
        const unsigned long merged =
            ((value << (target.startBit % 32)) & field) | (raw & registerMask(target.bitSize) & ~field);
        writeValue(target.address, i2c, transaction, target.byteCount, merged);
    } else {
        writeValue(target.address, i2c, transaction, target.byteCount, value);
    }
    *results = noResults();
}

} // namespace CKavrel
