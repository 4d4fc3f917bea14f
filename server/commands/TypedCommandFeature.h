// The one construction of the typed command features: a feature with a typed dual interface and
// a resource of its own, not an IKV_Command. Until a class brings its own connect and
// operations, Connect answers "Command is not implemented", the typed operations E_NOTIMPL and
// a join E_POINTER (nothing to pass it to).
//
//   class ATL_NO_VTABLE ResetCommandImp : public TypedCommandFeature<ResetCommandImp, IKV_Reset, IID_IKV_Reset> {
//       STDMETHODIMP Reset(IKV_Transaction*, VARIANT) override { return E_NOTIMPL; }
//       ...
//   };
#pragma once

#include "CommandErrors.h"
#include "ComOperation.h"
#include "DbgRefCounter.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"
#include "resources/ResourceTemplates.h"

#include <kcl/Conversions.h>
#include <kcl/PropertyHelper.h>

#include <atlcom.h>

namespace CKavrel {

// The time limits every typed feature starts with, and the properties it declares for them.
struct TypedSettings {
    bool commandTimeout = true; // "[private,nonpersist]CommandTimeout" "1000"
    bool messengerWaits = false; // "[private,nonpersist]WaitAfterMessengerSend" and "...BeforeMessengerReceive" "1"
};

template <class T, class Typed, const IID& typedIid, TypedSettings settings = TypedSettings{}>
class ATL_NO_VTABLE TypedCommandFeature
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<T, Typed, IKV_Resource, FeatureImp>,
      public ATL::ISupportErrorInfoImpl<&typedIid, &IID_IKV_Resource, &IID_IKV_ElectronicComponentFeature,
                                        &IID_IKV_ProjectObject, &IID_IKV_Properties, &IID_IKV_Disposable>,
      public Debug::DbgRefCounter {
public:
    BEGIN_COM_MAP(TypedCommandFeature)
        COM_INTERFACE_ENTRY_IID(typedIid, Typed)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(T)
        MULTI_DISPATCH_ENTRY(Typed, typedIid, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    TypedCommandFeature()
    {
        this->withProperties([&](kcl::PropertyHelper& bag) {
            if (settings.commandTimeout)
                bag.setProperty(L"[private,nonpersist]CommandTimeout", kcl::format(L"%d", m_commandTimeout).c_str());
            bag.setProperty(L"[private,nonpersist]MaxTransactionTimeout",
                            kcl::format(L"%d", m_maxTransactionTimeout).c_str());
            if (settings.messengerWaits) {
                bag.setProperty(L"[private,nonpersist]WaitAfterMessengerSend", kcl::format(L"%d", m_waitAfterSend).c_str());
                bag.setProperty(L"[private,nonpersist]WaitBeforeMessengerReceive",
                                kcl::format(L"%d", m_waitBeforeReceive).c_str());
            }
        });
    }

    STDMETHODIMP Connect() override
    {
        return comOperation(IID_IKV_ElectronicComponentFeature,
                            [] { throw ECommonCommandImp(errors::commandNotImplemented); });
    }
    STDMETHODIMP Disconnect() override
    {
        return comOperation(IID_IKV_ElectronicComponentFeature, [&] { this->setConnected(false); });
    }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override
    {
        return comOperation(IID_IKV_Resource, [&] {
            if (!transaction)
                throw kcl::Exception::invalidParameter();
            detail::joinInner(nullptr, transaction);
        });
    }

protected:
    long m_commandTimeout = 1000;
    long m_maxTransactionTimeout = 65535;
    long m_waitAfterSend = 1;
    long m_waitBeforeReceive = 1;
};

} // namespace CKavrel
