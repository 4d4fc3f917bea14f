/*
 * Turns register reads and writes into executions of two commands that Connect looks up and
 * Disconnect drops. The single-register methods fetch their command through heldCommand, pack the
 * arguments into an array in run and check how many values come back. The array methods loop over
 * the single-register ones, so a list costs one execution per element. featureLock guards the two
 * command pointers but is not held while a command executes.
 */
#include "RegisterAccessorImp.h"

#include "AccessErrors.h"
#include "ChainLinks.h"
#include "ComOperation.h"
#include "RegisterObjects.h"

#include <kcl/VariantArray.h>

#include <memory>
#include <ztk/single_lock.h>

namespace CKavrel {
namespace {

const GUID& kSource = CLSID_RegisterAccessor;

} // namespace

STDMETHODIMP RegisterAccessorImp::Connect()
{
    return comOperation(kSource, [&] {
        if (connected())
            return;
        ztk::single_lock lock(featureLock(), true);
        m_read = findConnectedCommand(chain::propertyText(this, L"Read"));
        m_write = findConnectedCommand(chain::propertyText(this, L"Write"));
        if (!m_read || !m_write)
            throw ERegisterAccessor(errors::registerAccessorNotConnected);
        // Finding both commands is not enough: the feature behind each must itself be connected,
        // and a command that yields no feature interface counts as not connected.
        for (const IKV_CommandPtr& command : {m_read, m_write}) {
            const IKV_ElectronicComponentFeaturePtr feature = chain::innerInterface<IKV_ElectronicComponentFeaturePtr>(command);
            if (!feature || !chain::isConnected(feature))
                throw ERegisterAccessor(errors::registerAccessorNotConnected);
        }
        setConnected(true);
    });
}

STDMETHODIMP RegisterAccessorImp::Disconnect()
{
    return comOperation(kSource, [&] {
        if (!connected())
            return;
        // The owner is cancelled before the lock is taken and while both commands are still held.
        cancelOwner();
        ztk::single_lock lock(featureLock(), true);
        m_read = nullptr;
        m_write = nullptr;
        setConnected(false);
    });
}

// The parameter is a reference to the member, so the pointer is first read under the lock. The
// returned copy holds its own reference, which keeps the command alive through an execution even
// if Disconnect clears the member meanwhile.
IKV_CommandPtr RegisterAccessorImp::heldCommand(const IKV_CommandPtr& command)
{
    ztk::single_lock lock(featureLock(), true);
    if (!command)
        throw EFeature(errors::featureNotConnected);
    return command;
}

SAFEARRAY* RegisterAccessorImp::run(IKV_Command* command, IKV_Transaction* transaction,
                                    std::initializer_list<VARIANT> parameters, long expected)
{
    kcl::detail::NewVariantArray array(static_cast<long>(parameters.size()));
    long i = 0;
    // VariantCopy gives the array its own reference or copy of each parameter, so destroying the
    // array later leaves the caller's values untouched.
    for (const VARIANT& parameter : parameters)
        registerobjects::checked(VariantCopy(&array.elements()[i++], const_cast<VARIANT*>(&parameter)));
    std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> arguments(array.release());
    SAFEARRAY* results = nullptr;
    chain::check(command->Execute(transaction, arguments.get(), &results), command, IID_IKV_Command);
    std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> held(results);
    // A null result array counts as 0 values, so it satisfies a write, which expects 0, but fails
    // a read, which expects 1. The check comes after the execution, so a write refused here has
    // already run.
    if (registerobjects::countOf(results) != expected)
        throw ERegisterAccessor(errors::registerAccessorInvalidReturn);
    return held.release();
}

STDMETHODIMP RegisterAccessorImp::ReadRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT* value)
{
    return comOperation(kSource, [&] {
        const IKV_CommandPtr command = heldCommand(m_read);
        checkTransaction(transaction);
        requireArgument(value);
        const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> results(
            run(command, transaction, {registerobjects::dispatchValue(reg)}, 1));
        LONG index = 0;
        // The out VARIANT may arrive uninitialised, so it is made empty first. It then receives a
        // copy that outlives the result array.
        VariantInit(value);
        registerobjects::checked(SafeArrayGetElement(results.get(), &index, value));
    });
}

STDMETHODIMP RegisterAccessorImp::WriteRegister(IKV_Transaction* transaction, IKV_DatabaseObject* reg, VARIANT value)
{
    return comOperation(kSource, [&] {
        const IKV_CommandPtr command = heldCommand(m_write);
        checkTransaction(transaction);
        const std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer> results(
            run(command, transaction, {registerobjects::dispatchValue(reg), value}, 0));
    });
}

STDMETHODIMP RegisterAccessorImp::ReadRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY** values)
{
    if (!values)
        return E_INVALIDARG;
    return comOperation(kSource, [&] {
        checkTransaction(transaction);
        const kcl::detail::VariantArrayReader list(registerobjects::zeroBased(registers));
        kcl::detail::NewVariantArray read(list.count());
        for (long i = 0; i < list.count(); ++i) {
            const IKV_DatabaseObjectPtr target = registerobjects::databaseObjectOf(list.at(i));
            VARIANT value;
            VariantInit(&value);
            // A failed read does not end the call: its slot is left unfilled and the loop goes on,
            // so values stay at the same index as their registers. After the bitwise assignment
            // the array owns the contents, so the local must not be cleared.
            if (SUCCEEDED(ReadRegister(transaction, target, &value)))
                read.elements()[i] = value; // moved
        }
        *values = read.release();
    });
}

STDMETHODIMP RegisterAccessorImp::WriteRegisters(IKV_Transaction* transaction, SAFEARRAY* registers, SAFEARRAY* values)
{
    if (!registers || !values)
        return E_INVALIDARG;
    return comOperation(kSource, [&] {
        checkTransaction(transaction);
        const kcl::detail::VariantArrayReader list(registerobjects::zeroBased(registers));
        const kcl::detail::VariantArrayReader written(registerobjects::zeroBased(values));
        if (list.count() != written.count())
            throw ERegisterAccessor(errors::registerAccessorInvalidArgument);
        int timeOuts = 0;
        // The index advances only after a success, so a time-out repeats the same register. The
        // count spans the whole list: time-outs at elements 0 and 2 are retried, and a third at
        // element 3 ends the call with elements 0 to 2 already written.
        for (long i = 0; i < list.count();) {
            const IKV_DatabaseObjectPtr target = registerobjects::databaseObjectOf(list.at(i));
            const HRESULT hr = WriteRegister(transaction, target, written.at(i));
            if (SUCCEEDED(hr)) {
                ++i;
                continue;
            }
            // Two time-outs of the whole call are retried; the third, or any other failure, ends it.
            if (hr != kTimeOutCode || ++timeOuts >= 3)
                _com_issue_errorex(hr, static_cast<IKV_RegisterAccessor*>(this), IID_IKV_RegisterAccessor);
        }
    });
}

} // namespace CKavrel
