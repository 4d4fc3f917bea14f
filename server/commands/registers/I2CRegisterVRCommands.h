// "I2CRegisterReadVR" and "I2CRegisterWriteVR": one register, or one bit field of it, by its
// chip database object over the component's "I2CIn" feature, with the address and the value
// as plain bytes of the command's widths and byte orders (I2CRegisterAccessVR). A field is
// read through the command's own register read, and written into the value that the
// component's "RegisterReadByDBO" reads.
#pragma once

#include "ConstructedCommand.h"
#include "I2CRegisterAccess.h"

namespace CKavrel {

// The descriptions narrowed to the widths after every load: the address (on "DatabaseObject")
// and the value to 2^(8 x bytes) - 1, at most 0xFFFFFFFF.
template <class T>
class ATL_NO_VTABLE I2CRegisterVRCommand : public ConstructedCommand<T, I2CRegisterAccessVR, {.attempts = 3}> {
public:
    // The base's load; when it fails, it runs once more and its code is raised with no text.
    STDMETHODIMP LoadFromProperties() override;

protected:
    unsigned long addressMask() const;
    unsigned long dataMask() const;
    // The descriptions' maxima: none for the address and 0xFFFFFFFF for the value until loaded.
    double addressMaximum() const { return m_narrowed ? static_cast<double>(addressMask()) : 0.0; }
    double valueMaximum() const { return m_narrowed ? static_cast<double>(dataMask()) : 4294967295.0; }
    // The "I2CIn" feature (E_POINTER before Connect).
    IKV_I2CPtr connectedI2C();
    // A new request holding the address's bytes in the address width and order (the caller's).
    SAFEARRAY* addressBytes(unsigned long address) const;

private:
    bool m_narrowed = false;
};

class ATL_NO_VTABLE I2CRegisterReadVRImp : public I2CRegisterVRCommand<I2CRegisterReadVRImp> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;

private:
    unsigned long readRegister(IKV_Transaction* transaction, IKV_DatabaseObject* object);
};

class ATL_NO_VTABLE I2CRegisterWriteVRImp : public I2CRegisterVRCommand<I2CRegisterWriteVRImp> {
public:
    void describeParameters();
    void execute(IKV_Transaction* transaction, SAFEARRAY* arguments, SAFEARRAY** results) override;
};

} // namespace CKavrel
