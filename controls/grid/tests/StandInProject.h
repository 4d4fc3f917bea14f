// A project of the test's own for the grid's worker: always connected, its transaction groups and
// nested transactions in this process, and one register accessor that answers every read with a
// fixed value. The nested transactions' Close gives the result the test sets. Every object is
// free-threaded, so the worker calls it directly.
#pragma once

#include <KavrelUtil/ObjectModel.h>
#include <FreeThreadedObject.h>
#include <kcl/VariantArray.h>

#include <atomic>

namespace gridtest {

template <class Interface>
using StandInObject = kvtest::FreeThreadedObject<Interface>;

// What the stand-ins saw and how their nested transactions close.
struct StandInLog {
    // A test may change this while the worker is running, and the next nested Close returns the
    // new value.
    std::atomic<HRESULT> nestedClose{S_OK};
    // The counts are atomic because the worker raises them on its own thread while the test polls
    // them. Comparing `nestedMade` with `nestedClosed` shows whether a nested transaction is still
    // open.
    std::atomic<int> nestedMade{0};
    std::atomic<int> nestedClosed{0};
    std::atomic<int> groupsClosed{0};
    std::atomic<int> reads{0};
    std::atomic<int> writes{0};
};

// One class plays both roles. `m_nested` decides which counter Close raises and whether the result
// set by the test applies, so a test can make the nested transactions fail while their group still
// closes with S_OK.
class StandInTransaction : public StandInObject<IKV_Transaction> {
public:
    StandInTransaction(StandInLog& log, bool nested) : m_log(log), m_nested(nested) {}

    // With `nestedClose` set to E_FAIL, closing a nested transaction raises `nestedClosed` and
    // returns E_FAIL, while closing its group raises `groupsClosed` and returns S_OK. Every call
    // counts, so closing the same object twice counts twice.
    STDMETHODIMP Close() override
    {
        if (!m_nested) {
            ++m_log.groupsClosed;
            return S_OK;
        }
        ++m_log.nestedClosed;
        return m_log.nestedClose.load();
    }
    // Counted and answered exactly like Close, so the log does not tell the two apart.
    STDMETHODIMP CloseWithError() override { return Close(); }
    STDMETHODIMP Cancel() override { return S_OK; }
    STDMETHODIMP WaitForCompletion() override { return S_OK; }
    STDMETHODIMP GetName(long, BSTR*) override { return E_NOTIMPL; }
    // The child is marked nested whether its parent is a group or itself nested, and it shares the
    // parent's log. The reference it is created with goes to the caller.
    STDMETHODIMP CreateNestedTransaction(double, IKV_Transaction** nested) override
    {
        ++m_log.nestedMade;
        *nested = new StandInTransaction(m_log, true);
        return S_OK;
    }
    STDMETHODIMP IsSameTransaction(IUnknown*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Progress(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Progress(double) override { return S_OK; }
    STDMETHODIMP get_Name(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Name(BSTR) override { return S_OK; }
    STDMETHODIMP get_Status(long*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CloseOnError(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP DisableCloseOnError() override { return S_OK; }

private:
    // Held by reference through the project, manager and transactions, so the log must outlive
    // every object that a caller still holds.
    StandInLog& m_log;
    bool m_nested;
};

// Offers transaction groups only. A plain transaction or a callback registration is answered with
// E_NOTIMPL.
class StandInManager : public StandInObject<IKV_TransactionManager2> {
public:
    explicit StandInManager(StandInLog& log) : m_log(log) {}

    STDMETHODIMP CreateTransaction(long, IKV_Transaction**) override { return E_NOTIMPL; }
    STDMETHODIMP GetTransactions(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP AddTransactionCallback(IKV_TransactionCallback*) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveTransactionCallback(IKV_TransactionCallback*) override { return E_NOTIMPL; }
    // Making a group is not counted, only closing it. The flag `false` is what sends its Close to
    // `groupsClosed`.
    STDMETHODIMP CreateTransactionGroup(long, IKV_Transaction** group) override
    {
        *group = new StandInTransaction(m_log, false);
        return S_OK;
    }

private:
    StandInLog& m_log;
};

class StandInProject : public StandInObject<IKV_Project> {
public:
    // The project keeps the reference the manager is created with and gives it up in its
    // destructor. A caller holding its own reference keeps the manager alive beyond the project.
    explicit StandInProject(StandInLog& log) : m_manager(new StandInManager(log)) {}
    ~StandInProject() override { m_manager->Release(); }

    STDMETHODIMP CreateElectronicComponent(IKV_DatabaseObject*, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveElectronicComponent(IKV_ElectronicComponent*) override { return E_NOTIMPL; }
    STDMETHODIMP GetElectronicComponent(BSTR, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP FindElectronicComponent(SAFEARRAY*, IKV_ElectronicComponent**) override { return E_NOTIMPL; }
    STDMETHODIMP FindElectronicComponents(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP FindFeatures(SAFEARRAY*, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP Connect() override { return S_OK; }
    STDMETHODIMP Disconnect() override { return S_OK; }
    STDMETHODIMP Save(SAFEARRAY**, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP AddWeakReference() override { return S_OK; }
    STDMETHODIMP RemoveWeakReference() override { return S_OK; }
    STDMETHODIMP CreateObject(BSTR, IDispatch**) override { return E_NOTIMPL; }
    STDMETHODIMP IsConnected(VARIANT_BOOL* connected) override
    {
        *connected = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP get_InstanceUid(BSTR*) override { return E_NOTIMPL; }

protected:
    // The transaction manager is a separate object reached by asking the project for its
    // interface. One pointer answers both interface ids, and null means that the project has
    // nothing to offer for the id.
    IUnknown* also(REFIID iid) override
    {
        if (iid == __uuidof(IKV_TransactionManager) || iid == __uuidof(IKV_TransactionManager2))
            return static_cast<IKV_TransactionManager2*>(m_manager);
        return nullptr;
    }

private:
    StandInManager* m_manager;
};

// Joins any transaction without recording it, so a join leaves no trace in the log.
class StandInResource : public StandInObject<IKV_Resource> {
public:
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override { return S_OK; }
};

// Every register reads as `value`; writes are taken.
class StandInAccessor : public StandInObject<IKV_RegisterAccessor> {
public:
    // The resource is made together with the accessor, which owns one reference to it until its
    // own destructor.
    StandInAccessor(StandInLog& log, unsigned long value) : m_log(log), m_value(value), m_resource(new StandInResource) {}
    ~StandInAccessor() override { m_resource->Release(); }

    STDMETHODIMP ReadRegister(IKV_Transaction*, IKV_DatabaseObject*, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP WriteRegister(IKV_Transaction*, IKV_DatabaseObject*, VARIANT) override { return E_NOTIMPL; }
    // Counts one read per call, however many registers are asked for. With three registers the
    // upper bound is 2, and the answer holds three VT_UI4 elements, all equal to `m_value`. The
    // register objects themselves are not looked at.
    STDMETHODIMP ReadRegisters(IKV_Transaction*, SAFEARRAY* registers, SAFEARRAY** values) override
    {
        ++m_log.reads;
        // Stays -1 if the bound cannot be fetched, which gives an answer of no elements. The
        // element count `upper + 1` relies on a lower bound of 0.
        long upper = -1;
        SafeArrayGetUBound(registers, 1, &upper);
        kcl::detail::NewVariantArray answer(upper + 1);
        for (long i = 0; i <= upper; ++i) {
            V_VT(&answer.elements()[i]) = VT_UI4;
            V_UI4(&answer.elements()[i]) = m_value;
        }
        *values = answer.release();
        return S_OK;
    }
    // Counts one write per call and ignores the values, so a later read still returns the fixed
    // value.
    STDMETHODIMP WriteRegisters(IKV_Transaction*, SAFEARRAY*, SAFEARRAY*) override
    {
        ++m_log.writes;
        return S_OK;
    }

protected:
    // The resource interface comes from the separate object held in `m_resource`.
    IUnknown* also(REFIID iid) override
    {
        return iid == __uuidof(IKV_Resource) ? static_cast<IKV_Resource*>(m_resource) : nullptr;
    }

private:
    StandInLog& m_log;
    unsigned long m_value;
    StandInResource* m_resource;
};

} // namespace gridtest
