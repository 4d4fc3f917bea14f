/*
 * Moves one or two data bytes between a register and the component's I2C feature, behind a header
 * that packs direction, width and the upper address bits into its first byte. selectDevice comes
 * first: it puts the slave address and speed on the feature it returns, and readValue and
 * writeValue use that feature without setting either again. The two find methods look up the
 * component's own commands, which serve indexed registers.
 */
#include "I2CRegisterAccess.h"

#include "ChainLinks.h"
#include "registers/I2CRegisterCommands.h"

#include <kcl/VariantArray.h>

#include <memory>

namespace CKavrel {
namespace {

constexpr unsigned char kRead = 0x80;
constexpr unsigned char kFixedBit = 0x40;
constexpr unsigned char kWide = 0x20;

using Bytes = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// One VT_UI1 element per byte.
Bytes requestOf(std::initializer_list<unsigned long> bytes)
{
    kcl::detail::NewVariantArray request(static_cast<long>(bytes.size()));
    long i = 0;
    for (const unsigned long byte : bytes) {
        V_VT(&request.elements()[i]) = VT_UI1;
        // Each entry is cut to its low 8 bits, so callers can pass a whole address or value and
        // get its lowest byte.
        V_UI1(&request.elements()[i]) = static_cast<unsigned char>(byte & 0xFF);
        ++i;
    }
    return Bytes(request.release());
}

void checkByteCount(unsigned long address, long byteCount)
{
    if (byteCount != 1 && byteCount != 2)
        throw EI2CRegisterAccess(errors::i2cRegisterUnsupportedSize, L" %d for register with address %d",
                                 static_cast<int>(byteCount), static_cast<int>(address));
}

} // namespace

IKV_CommandPtr I2CRegisterAccess::findReadCommand()
{
    return findRegisterCommand(component(), L"I2CRegisterRead", errors::indexedReadNotFound);
}

IKV_CommandPtr I2CRegisterAccess::findWriteCommand()
{
    return findRegisterCommand(component(), L"I2CRegisterWrite", errors::indexedWriteNotFound);
}

IKV_I2CPtr I2CRegisterAccess::selectDevice(IKV_Transaction* transaction)
{
    const IKV_I2CPtr i2c = i2cFeature();
    if (!i2c)
        _com_issue_error(E_POINTER);
    chain::check(i2c->SetAddress(transaction, i2cAddress()), i2c, IID_IKV_I2C);
    chain::check(i2c->SetFrequency(transaction, static_cast<long>(frequency())), i2c, IID_IKV_I2C);
    return i2c;
}

unsigned long I2CRegisterAccess::readValue(unsigned long address, IKV_I2C* i2c, IKV_Transaction* transaction,
                                           long byteCount)
{
    checkByteCount(address, byteCount);
    // Two bytes from 0x0102 give 0x80 | 0x40 | 0x20 | 0x01 = 0xE1, followed by 0x02. The address
    // must be at most 0x1FFF: 0x2000 >> 8 is 0x20, which would land on the width bit.
    const unsigned long header = kRead | kFixedBit | (byteCount == 2 ? kWide : 0) | (address >> 8);
    const Bytes written = requestOf({header, address});
    SAFEARRAY* read = nullptr;
    chain::check(i2c->WriteThenRead(transaction, written.get(), byteCount, &read), i2c, IID_IKV_I2C);
    const Bytes reply(read);
    const kcl::detail::VariantArrayReader bytes(reply.get());
    // The count must match exactly, since the loop below takes whatever number of bytes came and a
    // short reply would pass as a smaller value.
    if (bytes.count() != byteCount)
        throw ECommonCommandImp(errors::commandUnexpectedReply);
    unsigned long value = 0;
    for (long i = 0; i < bytes.count(); ++i)
        value |= static_cast<unsigned long>(kcl::detail::toByte(bytes.at(i))) << (8 * i);
    return value;
}

void I2CRegisterAccess::writeValue(unsigned long address, IKV_I2C* i2c, IKV_Transaction* transaction, long byteCount,
                                   unsigned long value)
{
    // The same limit of 0x1FFF holds here, and the caller has to keep it. One byte 0x5A to 0x0102
    // goes out as 0x41, 0x02, 0x5A. Any byteCount other than 1 is sent as two bytes, so the caller
    // must also have settled the size.
    const unsigned long first = address >> 8;
    const Bytes written = byteCount == 1 ? requestOf({kFixedBit | first, address, value})
                                         : requestOf({kFixedBit | kWide | first, address, value >> 8, value});
    chain::check(i2c->Write(transaction, written.get()), i2c, IID_IKV_I2C);
}

} // namespace CKavrel
