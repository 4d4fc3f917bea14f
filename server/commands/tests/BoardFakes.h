// The board end of the command and accessor tests, in process: a user messenger feature whose
// replies come from the simulator's chip firmware (or from scripted faults), recording every
// request and time limit it was given; a chip component holding it; real transactions.
#pragma once

#include "CKavrel7.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "ServerPointers.h"
#include "factory/CreationStrings.h"
#include "features/ElectronicComponentImp.h"
#include "features/FeatureImp.h"
#include "resources/ResourceTemplates.h"
#include "transactions/ProjectTransactions.h"

#include "ChainFakes.h"

#include "boardsim/ChipFirmware.h"

#include <atlcom.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace boardtest {

using Bytes = std::vector<unsigned char>;
using chaintest::Array;
using chaintest::byteArray;
using chaintest::bytesOf;
using chaintest::lastErrorText;

// Arrays of VARIANTs and back.
SAFEARRAY* variantArray(const std::vector<_variant_t>& values, long lowerBound = 0);
std::vector<_variant_t> valuesOf(SAFEARRAY* array);
// A VT_ARRAY | VT_VARIANT value that owns the array.
_variant_t arrayValue(SAFEARRAY* array);

// What the messenger does with the next exchange instead of asking the firmware.
enum class Fault { timeOutSend, timeOutReceive, nak, wrongLength, wrongFirst, emptyReply };

// The user messenger ("FeatureType" "Messenger", "User" "true"), one transaction at a time;
// connected by Connect unless `refuseConnect`.
class ATL_NO_VTABLE FirmwareMessenger
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<FirmwareMessenger, CKavrel::FeatureImp, IKV_Messenger,
                                     CKavrel::ActiveResourceImp<IKV_Resource>>,
      public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(FirmwareMessenger)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Messenger)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(FirmwareMessenger)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_Messenger, IID_IKV_Messenger, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP SendMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY* message) override;
    STDMETHODIMP ReceiveMessage(IKV_Transaction* transaction, long timeout, SAFEARRAY** message) override;
    STDMETHODIMP MaxSendSize(long* size) override;
    STDMETHODIMP MaxReceiveSize(long* size) override;

    // The reply of the next ReceiveMessage, whatever was sent.
    void setReply(Bytes reply);
    // The next exchanges meet these faults, in order.
    void inject(Fault fault, int count = 1);
    std::vector<Bytes> requests();
    // The element types of each request, in the order of requests().
    std::vector<std::vector<VARTYPE>> requestTypes();
    std::vector<long> timeouts();

    boardsim::ChipFirmware firmware;
    long maxSend = 64;
    long maxReceive = 64;
    bool refuseConnect = false;

private:
    std::mutex m_lock;
    std::deque<Fault> m_faults;
    std::vector<Bytes> m_requests;
    std::vector<std::vector<VARTYPE>> m_requestTypes;
    std::vector<long> m_timeouts;
    Bytes m_reply;
    bool m_replyReady = false;
    bool m_emptyReply = false;
};

// A chip component with the firmware messenger "msgr" (connected) and real transactions of a
// project transaction manager.
struct Board {
    Board();
    ~Board();

    // Adds the feature under `uid` with the properties, loads it and (when asked) connects it.
    HRESULT add(IKV_ElectronicComponentFeature* feature, const wchar_t* uid,
                std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties = {}, bool connect = true);
    ATL::CComPtr<IKV_Transaction> transaction(long lifespanMs = 60000);
    void setComponentProperty(const wchar_t* name, const wchar_t* value);

    IKV_ElectronicComponentPtr component;
    ATL::CComObject<FirmwareMessenger>* messenger = nullptr;
    IKV_ElectronicComponentFeaturePtr messengerHolder;
    std::vector<IKV_ElectronicComponentFeaturePtr> features;
    CKavrel::ProjectTransactions transactions;

private:
    CKavrel::ElectronicComponentImp* m_chip = nullptr;
};

// The messengers' creation keys and the commands', for tests that build whole chains.
const std::vector<CKavrel::CreationString>& chainKeys();

// A new object of class T held by `holder` through the interface I.
template <class T, class I>
ATL::CComObject<T>* make(I& holder)
{
    ATL::CComObject<T>* object = nullptr;
    ATL::CComObject<T>::CreateInstance(&object);
    holder = object->GetUnknown();
    return object;
}

} // namespace boardtest
