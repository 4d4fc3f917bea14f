// "CKavrel.I2C2Connection" and the I2C bus objects it hands out: the previous generation's I2C
// connection settings (registry, below a root key of HKEY_LOCAL_MACHINE that the client names)
// connect a private engine over the parallel-port I2C master or the USB-to-I2C bridge, and
// Write, Read and WriteThenRead run bus transfers on its I2C output, each in a transaction.
#pragma once

#include "CKavrel5Adapter.h"
#include "engine/ConnectionSetup.h"
#include "engine/EngineImplementation.h"
#include "kcl/Exception.h"
#include "ncl/Settings.h"

#include <atlcom.h>

#include <cstdint>

namespace Kavrel {

class EI2CParallel : public kcl::Exception {
public:
    EI2CParallel() : kcl::Exception(L"Failed to convert buffer", E_FAIL) {}
};

class EI2CUSB : public kcl::Exception {
public:
    EI2CUSB() : kcl::Exception(L"Failed to convert buffer", E_FAIL) {}
};

// The transfers of both bus kinds; Exception is the class's conversion failure.
template <class Derived, class Exception>
class ATL_NO_VTABLE CI2C2Bus : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                               public ATL::IDispatchImpl<II2C2, &IID_II2C2, &LIBID_CKAVRELLib>,
                               public ATL::ISupportErrorInfoImpl<&IID_II2C2> {
public:
    BEGIN_COM_MAP(Derived)
        COM_INTERFACE_ENTRY(II2C2)
        COM_INTERFACE_ENTRY2(IDispatch, II2C2)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    HRESULT FinalConstruct();
    // Disconnects the private engine (the user's default project is left as it is).
    void FinalRelease();

    STDMETHODIMP Write(int address, SAFEARRAY* buffer) override;
    STDMETHODIMP Read(int address, int readCount, SAFEARRAY** buffer) override;
    STDMETHODIMP WriteThenRead(int address, SAFEARRAY* writeBuffer, int readCount, SAFEARRAY** readBuffer) override;

protected:
    // Connects as the set-up says; throws when there is no I2C output.
    void connectWith(const I2cBusConnection& connection);

private:
    // The caller's bytes as an array of VARIANT: the array itself or a new one (then owned).
    struct Converted {
        SAFEARRAY* array = nullptr;
        bool owned = false;
        ~Converted();
    };
    void convert(SAFEARRAY* bytes, Converted& converted) const;
    // The feature's transfer in a transaction of its own, closed also after a failure.
    template <class Transfer>
    void inTransaction(Transfer&& transfer);
    void storeBytes(SAFEARRAY* values, SAFEARRAY** destination) const;

    EngineRef m_engine;
    IKV_I2COutPtr m_i2cOut;
    std::uint32_t m_frequency = 0;
};

class ATL_NO_VTABLE CI2C2_Parallel : public CI2C2Bus<CI2C2_Parallel, EI2CParallel> {
public:
    // From "Connection Dialog\Parallel" (parallelI2cBus).
    void connect(ncl::Settings& settings);
};

class ATL_NO_VTABLE CI2C2_USB : public CI2C2Bus<CI2C2_USB, EI2CUSB> {
public:
    // From "Connection Dialog\USB To I2C Settings" (usbI2cBus).
    void connect(ncl::Settings& settings);
};

class ATL_NO_VTABLE CI2C2Connection : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                      public ATL::CComCoClass<CI2C2Connection, &CLSID_I2C2Connection>,
                                      public ATL::IDispatchImpl<II2C2Connection, &IID_II2C2Connection,
                                                                &LIBID_CKAVRELLib>,
                                      public ATL::ISupportErrorInfoImpl<&IID_II2C2Connection> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"I2C2Connection Class",
                                                         .progId = L"CKavrel.I2C2Connection.1",
                                                         .versionIndependentProgId = L"CKavrel.I2C2Connection",
                                                         .threadingModel = L"Apartment"};

    BEGIN_COM_MAP(CI2C2Connection)
        COM_INTERFACE_ENTRY(II2C2Connection)
        COM_INTERFACE_ENTRY2(IDispatch, II2C2Connection)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // "Connection Dialog\I2CConnection" "i2c_Device" of the root key, read without creating
    // anything: "Parallel" or "USB" (exactly). E_FAIL for any failure, with no object left.
    STDMETHODIMP ConnectFromRegistry(BSTR rootKey, II2C2** i2c) override;
};

} // namespace Kavrel
