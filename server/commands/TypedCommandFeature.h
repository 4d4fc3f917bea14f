// The one construction of the typed command features: a feature with a typed dual interface and
// a resource of its own, not an IKV_Command. It keeps the time limits ("CommandTimeout" unless
// the settings leave it out, "MaxTransactionTimeout"), loaded from the feature's own properties
// or else from its component's, and runs each operation in the typed frame (runOperation: the
// caller's transaction or an own one, named and closed; typed/TypedOperationFrame.h).
// TypedMessengerFeature adds the connection to the component's user messenger and the one
// acknowledged exchange. Until a class brings its own connect and operations, Connect answers
// "Command is not implemented", the typed operations E_NOTIMPL and a join E_POINTER.
//
//   class ATL_NO_VTABLE ResetCommandImp
//       : public TypedMessengerFeature<ResetCommandImp, IKV_Reset, IID_IKV_Reset, EReset> {
//       STDMETHODIMP Reset(IKV_Transaction* transaction, VARIANT code) override;
//       ...
//   };
#pragma once

#include "ChainLinks.h"
#include "CommandErrors.h"
#include "ComOperation.h"
#include "features/FeatureSkeleton.h"
#include "resources/LockedInner.h"
#include "resources/ResourceTemplates.h"
#include "typed/TypedOperationFrame.h"

#include <kcl/Conversions.h>
#include <kcl/PropertyHelper.h>

#include <atlcom.h>

#include <initializer_list>
#include <utility>

namespace CKavrel {

// The time limits every typed feature starts with, and the properties it declares for them.
struct TypedSettings {
    bool commandTimeout = true; // "[private,nonpersist]CommandTimeout" "1000"
    bool messengerWaits = false; // "[private,nonpersist]WaitAfterMessengerSend" and "...BeforeMessengerReceive" "1"
};

template <class T, class Typed, const IID& typedIid, TypedSettings settings = TypedSettings{}>
class ATL_NO_VTABLE TypedCommandFeature : public ResourceFeature<Typed, typedIid> {
public:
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
    // MaxTransactionTimeout, then CommandTimeout: each from the feature's own property, else
    // from the component's, else as it was.
    STDMETHODIMP LoadFromProperties() override
    {
        return comOperation(IID_IKV_ElectronicComponentFeature, [&] { loadTimeouts(); });
    }
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override
    {
        return comOperation(IID_IKV_Resource, [&] {
            if (!transaction)
                throw kcl::Exception::invalidParameter();
            detail::joinInner(nullptr, transaction);
        });
    }

protected:
    void loadTimeouts()
    {
        loadTypedTimeout(this, this->component(), L"MaxTransactionTimeout", m_maxTransactionTimeout);
        if (settings.commandTimeout)
            loadTypedTimeout(this, this->component(), L"CommandTimeout", m_commandTimeout);
    }

    // Where an operation's transaction comes from: the caller's, or the project's new one with
    // MaxTransactionTimeout as lifespan, joined through this feature's resource.
    TypedTransactionSource transactionSource(IKV_Transaction* caller, bool joinOwn = true)
    {
        return {this->project(), static_cast<IKV_Resource*>(this), caller, m_maxTransactionTimeout, joinOwn};
    }

    // The typed frame around `steps` (runTypedOperation).
    template <class Steps>
    void runOperation(IKV_Transaction* caller, const TypedOperationNames& names, Steps&& steps)
    {
        runTypedOperation(transactionSource(caller), names, std::forward<Steps>(steps));
    }

    long m_commandTimeout = 1000;
    long m_maxTransactionTimeout = 65535;
    long m_waitAfterSend = 1;
    long m_waitBeforeReceive = 1;
};

// A typed feature over the component's user messenger, with the error class `Error`
// (TypedErrors' four texts): Connect checks the "PhysicalConnector" feature and keeps the
// messenger, a join goes to the messenger's resource, and exchange and sendAcknowledged speak
// to the board within CommandTimeout.
template <class T, class Typed, const IID& typedIid, class Error, TypedSettings settings = TypedSettings{}>
class ATL_NO_VTABLE TypedMessengerFeature : public TypedCommandFeature<T, Typed, typedIid, settings> {
public:
    STDMETHODIMP Connect() override
    {
        return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
            if (this->connected())
                return;
            m_messenger.set(connectUserMessenger(this, this->component(), Error(TypedErrors<Error>::notConnected),
                                                 Error(TypedErrors<Error>::dependentNotFound)));
            this->setConnected(true);
        });
    }
    STDMETHODIMP Disconnect() override
    {
        return comOperation(IID_IKV_ElectronicComponentFeature, [&] {
            if (!this->connected())
                return;
            m_messenger.clear();
            this->setConnected(false);
        });
    }
    // To the messenger's resource; E_POINTER before Connect.
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override
    {
        return comOperation(IID_IKV_Resource, [&] { joinMessenger(transaction); });
    }

protected:
    void joinMessenger(IKV_Transaction* transaction)
    {
        if (!transaction)
            throw kcl::Exception::invalidParameter();
        const IKV_MessengerPtr messenger = m_messenger.get();
        if (!messenger)
            _com_issue_error(E_POINTER);
        chain::joinInner(messenger, transaction);
    }

    IKV_MessengerPtr messenger() { return m_messenger.get(); }

    // Sends the request; E_POINTER before Connect.
    void send(IKV_Transaction* transaction, SAFEARRAY* request)
    {
        const IKV_MessengerPtr messenger = requireMessenger();
        chain::check(messenger->SendMessage(transaction, this->m_commandTimeout, request), messenger, IID_IKV_Messenger);
    }
    // Sends the request and returns the reply (the caller's to destroy).
    SAFEARRAY* exchange(IKV_Transaction* transaction, SAFEARRAY* request)
    {
        send(transaction, request);
        const IKV_MessengerPtr messenger = requireMessenger();
        SAFEARRAY* reply = nullptr;
        chain::check(messenger->ReceiveMessage(transaction, this->m_commandTimeout, &reply), messenger, IID_IKV_Messenger);
        return reply;
    }
    // One exchange whose reply must be the acknowledgement: one element ("Unexpected command
    // reply" otherwise) holding 0x0C ("ACK not received from the board" otherwise).
    void sendAcknowledged(IKV_Transaction* transaction, SAFEARRAY* request)
    {
        const TypedReply reply(exchange(transaction, request));
        checkTypedAcknowledgement(reply.get(), Error(TypedErrors<Error>::unexpectedReply),
                                  Error(TypedErrors<Error>::noAck));
    }

private:
    IKV_MessengerPtr requireMessenger()
    {
        const IKV_MessengerPtr messenger = m_messenger.get();
        if (!messenger)
            _com_issue_error(E_POINTER);
        return messenger;
    }

    LockedInner<IKV_MessengerPtr> m_messenger;
};

} // namespace CKavrel
