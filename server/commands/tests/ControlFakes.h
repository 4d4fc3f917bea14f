// The board end of the control command tests, in process: the command tests' chip component and
// firmware messenger, the chip's SMT side behind the firmware with the bus behind the chip (a
// register file, a display's DDC/CI) and its serial side, and a device-id feature that asks the
// firmware for the identification text ([0x30, index]) through the user messenger.
#pragma once

#include "BoardFakes.h"

#include "boardsim/DdcResponder.h"
#include "boardsim/I2cBus.h"
#include "boardsim/RegisterFile.h"
#include "boardsim/SmtChip.h"
#include "boardsim/SmtSerialSide.h"

namespace controltest {

using boardtest::Bytes;

// "FeatureType" "DeviceId": reads the id through the component's user messenger, which also
// takes its joins.
class ATL_NO_VTABLE FirmwareDeviceId
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<FirmwareDeviceId, CKavrel::FeatureImp, IKV_DeviceID,
                                     CKavrel::PassThroughResourceImp<FirmwareDeviceId, IKV_Resource>>,
      public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(FirmwareDeviceId)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_DeviceID)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(FirmwareDeviceId)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_DeviceID, IID_IKV_DeviceID, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();
    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP ReadDeviceId(IKV_Transaction* transaction, long address, BSTR* id) override;

    ATL::CComPtr<IKV_Resource> getInnerResource();
};

// The board of the command tests (the chip component, its firmware messenger "msgr", real
// transactions) with the SMT side that the firmware hands every SMT message (0xFE ...) to.
struct ControlBoard : boardtest::Board {
    ControlBoard();

    using Board::add;
    // A feature made by its creation key, added under `uid`; the result of its connect in `lastAdd`.
    IKV_ElectronicComponentFeaturePtr add(const wchar_t* key, const wchar_t* uid,
                                          std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties = {},
                                          bool connect = true);
    std::wstring componentProperty(const wchar_t* name);
    // The requests the firmware received since the last call.
    std::vector<Bytes> takeRequests();

    HRESULT lastAdd = S_OK;
    boardsim::I2cBus displayBus;
    boardsim::SmtChip smt{displayBus};
    std::shared_ptr<boardsim::RegisterFile> displayRegisters = std::make_shared<boardsim::RegisterFile>(512);
    std::shared_ptr<boardsim::DdcResponder> display = std::make_shared<boardsim::DdcResponder>(0x37);
    std::shared_ptr<boardsim::SmtSerialSide> serialSide;
};

} // namespace controltest
