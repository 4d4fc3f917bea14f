/*
 * Gives typed commands their common frame: a transaction around the steps, timeouts from
 * properties, the search for the messenger, and the building and checking of messages.
 * runTypedOperation works on the caller's transaction or on one it creates, marks start and end on
 * it, and closes only its own. Failures are thrown as exceptions, and the transaction's destructor
 * does the closing when one passes through.
 */
#include "TypedOperationFrame.h"

#include "ChainLinks.h"
#include "NumberText.h"

namespace CKavrel {
namespace {

IKV_TransactionManagerPtr transactionManagerOf(IKV_Project* project)
{
    if (!project)
        _com_issue_error(E_POINTER);
    IKV_TransactionManagerPtr manager;
    chain::check(project->QueryInterface(IID_IKV_TransactionManager, reinterpret_cast<void**>(&manager)), project,
                 IID_IKV_Project);
    return manager;
}

IKV_PropertiesPtr propertiesOf(IKV_ElectronicComponent* component)
{
    IKV_PropertiesPtr properties;
    // The query's result isn't checked: a missing component or interface gives a null pointer,
    // which the caller reads as having no properties.
    if (component)
        component->QueryInterface(IID_IKV_Properties, reinterpret_cast<void**>(&properties));
    return properties;
}

} // namespace

TypedTransaction::TypedTransaction(const TypedTransactionSource& source)
{
    // A caller's transaction is used as it is: it isn't joined here, and m_owned stays false so
    // that it isn't closed either.
    if (source.caller) {
        m_transaction = source.caller;
        return;
    }
    const IKV_TransactionManagerPtr manager = transactionManagerOf(source.project);
    chain::check(manager->CreateTransaction(source.lifespan, &m_transaction), manager, IID_IKV_TransactionManager);
    m_owned = true;
    if (!source.joinOwn)
        return;
    // A failed join closes the new transaction too, so that none is left open until its
    // lifespan runs out.
    try {
        if (!source.feature)
            _com_issue_error(E_POINTER);
        chain::check(source.feature->JoinTransaction(m_transaction), source.feature, IID_IKV_Resource);
    } catch (...) {
        // The destructor doesn't run for an object whose constructor throws, so the transaction
        // has to be closed here, even though m_owned is already set.
        m_transaction->Close();
        throw;
    }
}

TypedTransaction::~TypedTransaction()
{
    // Reached with an owned transaction only when close() wasn't called, as after an exception in
    // the steps. The result of Close is ignored, because throwing from a destructor during
    // unwinding would end the program.
    if (m_owned && m_transaction)
        m_transaction->Close();
}

void TypedTransaction::setProgress(double progress)
{
    chain::check(m_transaction->put_Progress(progress), m_transaction, IID_IKV_Transaction);
}

void TypedTransaction::setName(const wchar_t* name)
{
    chain::check(m_transaction->put_Name(_bstr_t(name)), m_transaction, IID_IKV_Transaction);
}

void TypedTransaction::close()
{
    if (!m_owned)
        return;
    // Ownership is given up before Close is called. If Close fails, the check throws, and the
    // destructor must not close the same transaction a second time.
    m_owned = false;
    const ATL::CComPtr<IKV_Transaction> transaction = std::move(m_transaction);
    chain::check(transaction->Close(), transaction, IID_IKV_Transaction);
}

void runTypedOperation(const TypedTransactionSource& source, const TypedOperationNames& names,
                       const std::function<void(IKV_Transaction*)>& steps)
{
    TypedTransaction transaction(source);
    transaction.setProgress(0.0);
    transaction.setName(names.start);
    // If the steps throw, the lines below are skipped: the transaction keeps its start name and
    // whatever progress it had, and the destructor closes it if it is owned.
    steps(transaction.get());
    transaction.setProgress(1.0);
    transaction.setName(names.end);
    // Closing explicitly lets a failing Close reach the caller as an error, which the destructor
    // would swallow.
    transaction.close();
}

void loadTypedTimeout(IKV_Properties* feature, IKV_ElectronicComponent* component, const wchar_t* name, long& value)
{
    // The feature's own property wins over the component's. If neither has it, `value` isn't
    // touched, so the caller has to set the default beforehand.
    if (chain::hasProperty(feature, name)) {
        value = parseSigned(chain::textOf(chain::propertyText(feature, name)));
        return;
    }
    const IKV_PropertiesPtr owner = propertiesOf(component);
    if (owner && chain::hasProperty(owner, name))
        value = parseSigned(chain::textOf(chain::propertyText(owner, name)));
}

IKV_MessengerPtr connectUserMessenger(IKV_Properties* feature, IKV_ElectronicComponent* component,
                                      const kcl::Exception& notConnected, const kcl::Exception& dependentNotFound)
{
    if (!component)
        _com_issue_error(E_POINTER);
    // The connector is optional. When it is named, it must exist and be connected before a
    // messenger is looked for, and the two failures are reported by different exceptions.
    if (chain::hasProperty(feature, L"PhysicalConnector")) {
        const _bstr_t uid = chain::propertyText(feature, L"PhysicalConnector");
        IKV_ElectronicComponentFeaturePtr connector;
        chain::check(component->GetFeature(uid, &connector), component, IID_IKV_ElectronicComponent);
        if (!connector)
            throw dependentNotFound;
        if (!chain::isConnected(connector))
            throw notConnected;
    }
    // The list holds name and value pairs: the feature sought has to be connected, of type
    // Messenger and marked as the user's. A match without the messenger interface is treated like
    // no match.
    const IKV_ElectronicComponentFeaturePtr found =
        chain::findFeature(component, {L"Connected", L"true", L"FeatureType", L"Messenger", L"User", L"true"});
    const IKV_MessengerPtr messenger = found ? chain::innerInterface<IKV_MessengerPtr>(found) : nullptr;
    if (!messenger)
        throw notConnected;
    return messenger;
}

TypedReply typedRequest(std::initializer_list<unsigned long> bytes, bool allLong)
{
    kcl::detail::NewVariantArray request(static_cast<long>(bytes.size()));
    long i = 0;
    for (const unsigned long byte : bytes) {
        VARIANT& element = request.elements()[i];
        // The command byte is a VT_I4 in both layouts, and the others are VT_UI1 unless allLong is
        // set. For {0x1D, 0x12, 0x34} that gives one long followed by two bytes.
        if (i == 0 || allLong) {
            V_VT(&element) = VT_I4;
            // Masking lets callers pass shifted values as they are: 0x1234 >> 8 gives 0x12, and
            // 0x1234 itself gives 0x34.
            V_I4(&element) = static_cast<long>(byte & 0xFF);
        } else {
            V_VT(&element) = VT_UI1;
            V_UI1(&element) = static_cast<unsigned char>(byte & 0xFF);
        }
        ++i;
    }
    // release() hands the finished array over to the returned TypedReply. If filling it threw, it
    // would still belong to `request`.
    return TypedReply(request.release());
}

void checkTypedAcknowledgement(SAFEARRAY* reply, const kcl::Exception& unexpectedReply, const kcl::Exception& noAck)
{
    const kcl::detail::VariantArrayReader elements(reply);
    // The length is checked first, so an empty reply isn't indexed. Two elements are an unexpected
    // reply even if the first is 0x0C, while a single other byte is a missing acknowledgement.
    if (elements.count() != 1)
        throw unexpectedReply;
    if (kcl::detail::toByte(elements.at(0)) != 0x0C)
        throw noAck;
}

} // namespace CKavrel
