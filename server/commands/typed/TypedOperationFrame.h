// What every typed command feature shares around its board work: the transaction an operation
// runs under (the caller's, or one of its own from the project, joined through the feature's
// resource and closed at the end, after success and after failure), the start and end names
// with the progress, the connection to the component's user messenger, and the time limits
// loaded from the feature or else from its component.
//
//   runTypedOperation({project(), this, caller, m_maxTransactionTimeout}, {L"Reset started", L"Reset ended"},
//                     [&](IKV_Transaction* transaction) { send(transaction, request); });
#pragma once

#include "ServerErrors.h"
#include "ServerPointers.h"

#include <atlcom.h>

#include <kcl/Exception.h>
#include <kcl/VariantArray.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace CKavrel {

// The four errors every typed feature class has, each class with its own copy.
template <class Error>
struct TypedErrors {
    static constexpr typename Error::Text notConnected{errors::code(0x800455F5), L"The feature is not connected"};
    static constexpr typename Error::Text noAck{errors::code(0x80045649), L"ACK not received from the board"};
    static constexpr typename Error::Text unexpectedReply{errors::code(0x80045648), L"Unexpected command reply"};
    static constexpr typename Error::Text dependentNotFound{errors::code(0x80045F30), L"Dependent feature not found"};
};

struct TypedTransactionSource {
    IKV_Project* project;      // offers IKV_TransactionManager
    IKV_Resource* feature;     // joined to an own transaction
    IKV_Transaction* caller;   // null: the operation makes its own
    long lifespan;             // of an own transaction, in ms
    bool joinOwn = true;       // join the feature's resource to an own transaction
};

struct TypedOperationNames {
    const wchar_t* start;
    const wchar_t* end;
};

// Runs `steps` under the caller's transaction or an own one: progress 0.0 and the start name
// (replacing any name) before, progress 1.0 and the end name after; an own transaction is
// closed afterwards whatever happened, also when its join failed. Failures pass on.
void runTypedOperation(const TypedTransactionSource& source, const TypedOperationNames& names,
                       const std::function<void(IKV_Transaction*)>& steps);

// The transaction of one operation, for work that cannot sit inside runTypedOperation's steps.
class TypedTransaction {
public:
    explicit TypedTransaction(const TypedTransactionSource& source);
    ~TypedTransaction();
    TypedTransaction(const TypedTransaction&) = delete;
    TypedTransaction& operator=(const TypedTransaction&) = delete;

    IKV_Transaction* get() const { return m_transaction; }
    bool owned() const { return m_owned; }
    void setProgress(double progress);
    void setName(const wchar_t* name);
    // Closes an own transaction now (raising the failure of Close); a caller's stays open.
    void close();

private:
    ATL::CComPtr<IKV_Transaction> m_transaction;
    bool m_owned = false;
};

// The time limit `name` from the feature's own property when it has one, else from the
// component's when it has one (parsed with parseSigned); unchanged when neither has it.
void loadTypedTimeout(IKV_Properties* feature, IKV_ElectronicComponent* component, const wchar_t* name, long& value);

// The component's user messenger for a typed feature's Connect. The feature's
// "PhysicalConnector" feature, when it names one, must exist (`dependentNotFound`) and be
// connected (`notConnected`); a missing messenger is `notConnected` too.
IKV_MessengerPtr connectUserMessenger(IKV_Properties* feature, IKV_ElectronicComponent* component,
                                      const kcl::Exception& notConnected, const kcl::Exception& dependentNotFound);

using TypedReply = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// A request of the board protocol: element 0 a VT_I4, the others VT_UI1 (or VT_I4 as well when
// `allLong`), each the low byte of its value.
TypedReply typedRequest(std::initializer_list<unsigned long> bytes, bool allLong = false);

// The acknowledgement: exactly one element (`unexpectedReply` otherwise) holding 0x0C (`noAck`).
void checkTypedAcknowledgement(SAFEARRAY* reply, const kcl::Exception& unexpectedReply, const kcl::Exception& noAck);

} // namespace CKavrel
