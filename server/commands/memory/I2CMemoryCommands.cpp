/*
 * Turns a caller's address into an offset inside the slave's window, refuses an offset beyond it,
 * and sends a two-byte offset frame over the I2C feature. A read makes one exchange and passes the
 * returned array to deliverRead, which takes it over. A write puts the caller's elements behind
 * the frame and sends them together. Both set the slave address and frequency before the transfer.
 */
#include "I2CMemoryCommands.h"

#include "ChainLinks.h"
#include "CommandErrors.h"
#include "MemoryData.h"
#include "MemoryDescriptions.h"
#include "MemoryErrors.h"

namespace CKavrel {

using namespace memory;

namespace {

// The offset has 13 bits: five go into the first frame byte (mask 0x1F), eight into the second.
constexpr std::uint32_t kLastOffset = 0x1FFF;

IKV_I2CPtr connectedBus(IKV_I2CPtr i2c)
{
    if (!i2c)
        _com_issue_error(E_POINTER);
    return i2c;
}

// Every transfer names the slave and the bus speed again: other commands share the feature.
void prepareBus(IKV_I2C* i2c, IKV_Transaction* transaction, unsigned char address, unsigned long frequency)
{
    chain::check(i2c->SetAddress(transaction, address), i2c, IID_IKV_I2C);
    chain::check(i2c->SetFrequency(transaction, static_cast<long>(frequency)), i2c, IID_IKV_I2C);
}

} // namespace

void I2CMemoryReadImp::describeParameters()
{
    describe({describing::address, describing::size, describing::fileName}, {describing::buffer});
}

void I2CMemoryReadImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    try {
        transfer(transaction, arguments, results);
    } catch (...) {
        // A failed read also ends at progress 1.0 before the exception goes on to the caller.
        setProgress(transaction, 1.0);
        throw;
    }
    setProgress(transaction, 1.0);
}

void I2CMemoryReadImp::transfer(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    const Arguments given(arguments);
    const unsigned short address = given.unsigned16(0);
    const unsigned short size = given.unsigned16(1);
    const _bstr_t fileName = given.count() > 2 ? given.text(2) : _bstr_t();
    const IKV_I2CPtr i2c = connectedBus(i2cFeature());
    prepareBus(i2c, transaction, i2cAddress(), frequency());
    // Cut to 16 bits, an address just below the window becomes a large offset: 0x1FFF with an
    // AddressOffset of 0x2000 gives 0xFFFF, which the check refuses.
    const std::uint32_t offset = (address - addressOffset()) & 0xFFFF;
    if (offset > kLastOffset)
        throw EI2CMemoryAccess(errors::i2cMemoryUnsupportedAddress, L": 0x%x", offset + addressOffset());
    NewData bytes(2, 0);
    // Offset 0x1234 goes out as 0x92, 0x34 here, and as 0x12, 0x34 in a write.
    bytes.setByte(0, static_cast<std::uint8_t>(0x80 | ((offset >> 8) & 0x1F)));
    bytes.setByte(1, static_cast<std::uint8_t>(offset & 0xFF));
    const OwnedArray request(bytes.release());
    SAFEARRAY* data = nullptr;
    chain::check(i2c->WriteThenRead(transaction, request.get(), size, &data), i2c, IID_IKV_I2C);
    deliverRead(data, fileName, fileName.length() > 0, results);
}

void I2CMemoryWriteImp::describeParameters()
{
    describe({{.name = L"Buffer", .type = 1, .maxValue = 255, .isArray = true, .allowEmpty = true},
              describing::writeAddress},
             {});
}

void I2CMemoryWriteImp::execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results)
{
    setProgress(transaction, 0.0);
    const IKV_I2CPtr i2c = connectedBus(i2cFeature());
    prepareBus(i2c, transaction, i2cAddress(), frequency());
    const Arguments given(arguments);
    // DataView takes the array out of the variant without looking at its type, so the type is
    // checked first.
    if (!isVariantArray(given.at(0)))
        throw ECommonCommandImp(errors::commandInvalidValue);
    const DataView data(given.at(0));
    // The array's lower bound is part of the address: bound 0x100 and argument 0x20 give 0x120.
    std::uint32_t address = static_cast<std::uint32_t>(data.lowerBound());
    if (given.count() > 1)
        address += static_cast<std::uint32_t>(given.signed32(1));
    const std::uint32_t offset = address - addressOffset();
    if (offset > kLastOffset)
        throw EI2CMemoryAccess(errors::i2cMemoryUnsupportedAddress, L": 0x%x", address);
    // An empty array still sends the bare two-byte frame.
    NewData frame(static_cast<unsigned long>(data.count()) + 2, 0);
    frame.setByte(0, static_cast<std::uint8_t>((offset >> 8) & 0x1F));
    frame.setByte(1, static_cast<std::uint8_t>(offset & 0xFF));
    for (long i = 0; i < data.count(); ++i) {
        // VariantCopy keeps each element's own type; the data starts at index 2, behind the
        // offset.
        const HRESULT copied = VariantCopy(&frame.at(static_cast<unsigned long>(i) + 2), const_cast<VARIANT*>(&data.at(i)));
        if (FAILED(copied))
            _com_issue_error(copied);
    }
    const OwnedArray request(frame.release());
    chain::check(i2c->Write(transaction, request.get()), i2c, IID_IKV_I2C);
    *results = noResults();
    setProgress(transaction, 1.0);
}

} // namespace CKavrel
