// The bases of the commands that read and write registers of an I2C device directly:
// I2CRegisterAccess, the hardware I2C command with the indexed-register look-ups, and
// I2CRegisterAccessVR, whose register addresses and values have a configurable width and byte
// order ("AddrByteNum", "DataByteNum", "AddressLittleEndian", "DataLittleEndian", from the
// command's stored properties) over the component's connected "I2CIn" feature.
#pragma once

#include "CommandImp.h"
#include "HwI2CAccessImp.h"
#include "IndexedRegisterHinter.h"
#include "features/FeatureImp.h"
#include "resources/LockedInner.h"

#include <atlcom.h>

namespace CKavrel {

// The two-byte header protocol of registers/I2CRegisterCommands.h: reaches indexed registers
// through the component's "I2CRegisterRead" and "I2CRegisterWrite".
class ATL_NO_VTABLE I2CRegisterAccess : public IndexedRegisterHinter<HwI2CAccessImp> {
public:
    IKV_CommandPtr findReadCommand() override;
    IKV_CommandPtr findWriteCommand() override;

    // The register at `address` (13 bits) read or written as `byteCount` (1 or 2) bytes; a 16-bit
    // value is read low byte first and written high byte first. A read reply of another length
    // is "Unexpected command reply".
    static unsigned long readValue(unsigned long address, IKV_I2C* i2c, IKV_Transaction* transaction, long byteCount);
    static void writeValue(unsigned long address, IKV_I2C* i2c, IKV_Transaction* transaction, long byteCount,
                           unsigned long value);

protected:
    // The I2C feature with the command's slave address and speed set (E_POINTER before Connect).
    IKV_I2CPtr selectDevice(IKV_Transaction* transaction);
};

class ATL_NO_VTABLE I2CRegisterAccessVR : public FeatureImp, public CommandImp, public IKV_Resource {
public:
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override;
    STDMETHODIMP SaveToProperties() override;

    // To the "I2CIn" feature; 0x80045F33 before Connect.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

protected:
    IKV_I2CPtr i2cFeature() { return m_i2c.get(); }
    unsigned long addressByteCount() const { return m_addressBytes; }
    unsigned long dataByteCount() const { return m_dataBytes; }
    bool addressLittleEndian() const { return m_addressLittleEndian; }
    bool dataLittleEndian() const { return m_dataLittleEndian; }

private:
    LockedInner<IKV_I2CPtr> m_i2c;
    unsigned long m_addressBytes = 1;
    unsigned long m_dataBytes = 1;
    bool m_addressLittleEndian = false;
    bool m_dataLittleEndian = true;
};

} // namespace CKavrel
