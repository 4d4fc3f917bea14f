/*
 * Turns a chip database object into a register address, size and optional bit range, then reads or
 * writes it through I2CRegisterAccess. Both commands check the arguments, select the device, and
 * hand indexed registers to a separate path before targetOf is reached. For the others targetOf
 * and checkAddress must pass before a register is touched. Writing a bit field reads its register
 * first, so that the neighbouring bits can be put back.
 */
#include "registers/I2CRegisterCommands.h"

#include "ChainLinks.h"
#include "registers/RegisterObjects.h"

#include <kcl/Conversions.h>
#include <kcl/VariantArray.h>

#include <cwchar>
#include <string>

namespace CKavrel {
namespace {

using namespace registers;

constexpr unsigned long kLastAddress = 0x1FFF;

// What a run reads of its register or bit field.
struct I2CRegisterTarget {
    bool bitfield = false;
    long startBit = 0;
    long endBit = 0;
    std::wstring addressText;
    unsigned long address = 0; // after the offset
    long bitSize = 0;
    long byteCount = 0;
};

// wcstoul stops at the first character that is not a digit and gives 0 when there is none, so an
// empty bit position counts as bit 0.
long leadingDecimal(const std::wstring& text)
{
    return static_cast<long>(std::wcstoul(text.c_str(), nullptr, 10));
}

// The register's "Address" (hexadecimal, the part before a point; unparsable: 0) less the
// offset, and its "BitSize" rounded up to bytes, which must be 1 or 2.
I2CRegisterTarget targetOf(IKV_DatabaseObject* object, unsigned long offset)
{
    I2CRegisterTarget target;
    const std::wstring type = propertyText(object, L"ObjectType");
    target.bitfield = type == L"Bitfield";
    if (!target.bitfield && type != L"Register")
        throw ECommonCommandImp(errors::commandInvalidValue);
    // Address and BitSize belong to a register. For a bit field the holder is therefore replaced
    // by the register it refers to, while the bit positions come from the field itself.
    IKV_DatabaseObjectPtr holder = object;
    if (target.bitfield) {
        target.startBit = leadingDecimal(propertyText(object, L"StartBit"));
        target.endBit = leadingDecimal(propertyText(object, L"EndBit"));
        holder = referencedObject(object, L"Register");
    }
    target.addressText = propertyText(holder, L"Address");
    long first = 0;
    long second = 0;
    if (!kcl::parseHexPair(target.addressText.c_str(), first, second))
        first = 0;
    // The subtraction is unsigned: an address below the offset wraps to a very large number, which
    // checkAddress then refuses. Address 0x10 with offset 0x100 becomes 0xFFFFFF10.
    target.address = static_cast<unsigned long>(first) - offset;
    target.bitSize = static_cast<long>(chain::addressValue(propertyText(holder, L"BitSize").c_str()));
    // 12 bits round up to (12 + 7) / 8 = 2 bytes. A size of 0 gives 0 bytes and 17 bits give 3,
    // and both are refused.
    target.byteCount = static_cast<long>((target.bitSize + 7) / 8);
    if (target.byteCount != 1 && target.byteCount != 2)
        throw EI2CRegisterAccess(errors::i2cRegisterUnsupportedSize, L" %d for register with address %s",
                                 static_cast<int>(target.byteCount), target.addressText.c_str());
    return target;
}

void checkAddress(const I2CRegisterTarget& target, unsigned long offset)
{
    // Needed before readValue and writeValue, whose header has room for 13 address bits. The
    // offset is added back for the message, which so shows the address as the database has it,
    // even after a wrap.
    if (target.address > kLastAddress)
        throw EI2CRegisterAccess(errors::i2cRegisterUnsupportedAddress, L": %d",
                                 static_cast<int>(target.address + offset));
}

IKV_DatabaseObjectPtr objectArgument(SAFEARRAY* arguments, long expectedCount)
{
    const kcl::detail::VariantArrayReader values(arguments);
    // The count must match exactly; the write command relies on this when it takes element 1
    // without a further test.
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
    // The device is selected before the test for an indexed register, so the feature has this
    // command's address and speed on both paths.
    const IKV_I2CPtr i2c = selectDevice(transaction);
    if (isIndexed(object)) {
        *results = readIndexed(transaction, object);
        return;
    }
    const I2CRegisterTarget target = targetOf(object, addressOffset());
    checkAddress(target, addressOffset());
    const unsigned long raw = readValue(target.address, i2c, transaction, target.byteCount);
    // A register need not fill its bytes: one of 12 bits arrives in two, so the raw value goes
    // through the register's mask.
    const unsigned long value = target.bitfield ? fieldValue(raw, target.startBit, target.endBit)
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
    const unsigned long value = unsignedValueOf(kcl::detail::VariantArrayReader(arguments).at(1));
    const IKV_I2CPtr i2c = selectDevice(transaction);
    if (isIndexed(object)) {
        writeIndexed(transaction, object, value);
        *results = noResults();
        return;
    }
    const I2CRegisterTarget target = targetOf(object, addressOffset());
    // The limit follows the bytes transferred: 0xFF up to a BitSize of 8 and 0xFFFF from 9 to 16.
    // A bit field is held to the limit of its register, not to its own width.
    if (value > (target.byteCount == 1 ? 0xFFul : 0xFFFFul))
        throw ECommonCommandImp(errors::commandInvalidValue);
    checkAddress(target, addressOffset());
    if (target.bitfield) {
        // Read, merge and write back. With a field at bits 4 to 6, a raw value of 0xFF and a new
        // value of 2, the neighbours keep 0x8F, the field adds 0x20, and 0xAF is written.
        const unsigned long raw = readValue(target.address, i2c, transaction, target.byteCount);
        const unsigned long merged = fieldBits(value, target.startBit, target.endBit) |
                                     (raw & registerMask(target.bitSize) & ~fieldMask(target.startBit, target.endBit));
        writeValue(target.address, i2c, transaction, target.byteCount, merged);
    } else {
        writeValue(target.address, i2c, transaction, target.byteCount, value);
    }
    *results = noResults();
}

} // namespace CKavrel
