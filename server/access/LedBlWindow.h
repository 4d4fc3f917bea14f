// The I2C side shared by the LED/backlight accessors: the index register that selects a
// 128-byte page seen at sub-addresses 0x80-0xFF, the component's cache of the index last
// written, and single-byte register reads and writes over the connected I2C feature.
#pragma once

#include "CKavrelExe7.h"

#include "CKavrel7Pointers.h"

#include <comdef.h>

_COM_SMARTPTR_TYPEDEF(IKV_LedBlCache, IID_IKV_LedBlCache);

#include <cstdint>

namespace CKavrel {

class LedBlWindow {
public:
    // The index register's "Address" from the chip database ("LedBlIndexRegister" and
    // "DBObjectUID" of the component).
    void findIndexRegister(IKV_ElectronicComponent* owner);
    // The connected "LedBlCache" feature, then the connected "I2C" feature; the cache stays held
    // when the I2C feature is missing.
    void holdCacheAndI2C(IKV_ElectronicComponent* owner);
    void release();

    // E_POINTER before Connect.
    void join(IKV_Transaction* transaction);

    // Writes the index (most significant byte first) unless the cache holds it already.
    void selectIndex(IKV_Transaction* transaction, std::uint32_t index);
    // n single-byte reads from `subAddress` upwards, least significant byte first.
    std::uint32_t readBytes(IKV_Transaction* transaction, std::uint32_t subAddress, long n);
    // n single-byte writes from subAddress + n - 1 down to subAddress, most significant first.
    void writeBytes(IKV_Transaction* transaction, std::uint32_t subAddress, long n, std::uint32_t value);

    std::uint32_t readWindowWord(IKV_Transaction* transaction, std::uint32_t subAddress) { return readBytes(transaction, subAddress, 4); }
    void writeWindowWord(IKV_Transaction* transaction, std::uint32_t subAddress, std::uint32_t word) { writeBytes(transaction, subAddress, 4, word); }

private:
    IKV_I2CPtr i2c() const;
    std::uint8_t readByte(IKV_Transaction* transaction, std::uint32_t subAddress);
    void writeByte(IKV_Transaction* transaction, std::uint32_t subAddress, std::uint8_t byte);

    IKV_I2CPtr m_i2c;
    IKV_LedBlCachePtr m_cache;
    std::uint32_t m_indexAddress = 0;
};

} // namespace CKavrel
