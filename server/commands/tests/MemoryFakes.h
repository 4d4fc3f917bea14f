// The memory ends of the memory command tests, in process: a memory feature (IKV_MemoryAccessor
// over a byte map, as a memory-in feature or a memory accessor) recording every transfer, and an
// I2C feature in front of the simulator's I2C memory window recording every call.
#pragma once

#include "CKavrel7.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"

#include "boardsim/I2cMemoryWindow.h"

#include <atlcom.h>

#include <cstdint>
#include <comdef.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace memorytest {

using Bytes = std::vector<unsigned char>;

// A memory feature whose state is public, so that a test can prepare it and check it afterwards.
// `lock` guards the map, the transfer logs, `joins` and `timeOuts`, but not `start`, `end` or
// `refuseConnect`. ATL_NO_VTABLE means it can't be created directly, only through a most derived
// class such as CComObject, and its constructor must not make virtual calls.
class ATL_NO_VTABLE FakeMemory
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<FakeMemory, CKavrel::FeatureImp, IKV_MemoryAccessor, IKV_Resource>,
      public CKavrel::FeatureErrorInfo {
public:
    // QueryInterface finds only what is listed here, so an interface added to the base list needs
    // an entry too, as well as one in the dispatch map.
    BEGIN_COM_MAP(FakeMemory)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(FakeMemory)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_MemoryAccessor, IID_IKV_MemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(!refuseConnect); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    // There is nothing to load or save, so both calls just succeed.
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    // The long address is cast to uint32_t for the map, so upper addresses arrive as negative
    // numbers: -1 reaches the byte at 0xFFFFFFFF.
    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override;
    STDMETHODIMP get_StartMemory(long* address) override;
    STDMETHODIMP put_StartMemory(long address) override;
    STDMETHODIMP get_EndMemory(long* address) override;
    STDMETHODIMP put_EndMemory(long address) override;
    STDMETHODIMP JoinTransaction(IKV_Transaction* transaction) override;

    // One attempted transfer. Reads leave `types` empty; a write has one type for each byte, so
    // `count` equals its size.
    struct Transfer {
        long address;
        long count;
        std::vector<VARTYPE> types; // of a write's elements
        // Lets a test compare a whole log with the expected list of transfers.
        bool operator==(const Transfer&) const = default;
    };

    // Both take `lock` themselves and must be called without it. They leave no trace in the logs
    // and ignore `timeOuts`.
    void set(uint32_t address, const Bytes& values);
    Bytes get(uint32_t address, size_t count);

    std::mutex lock;
    // Sparse: an address without an entry reads as 0.
    std::map<uint32_t, unsigned char> memory;
    // In order of arrival, including transfers that timed out.
    std::vector<Transfer> reads;
    std::vector<Transfer> writes;
    long start = 0;
    // Read and Write don't check addresses against `start` and `end`; these only hold what the
    // properties report.
    long end = 0x10000;
    int joins = 0;
    // Counts down over reads and writes together, one for each failed transfer.
    int timeOuts = 0; // the next transfers that time out
    // Connect still returns S_OK when this is set but leaves the feature unconnected, so the
    // refusal shows only in the connected state.
    bool refuseConnect = false;
};

// An I2C feature that passes data to the simulator window and logs each transfer, address and
// frequency call as text. The calls sit in one list, so a test can check their order, for instance
// that the address was set before the first write. JoinTransaction is not logged.
class ATL_NO_VTABLE WindowI2C : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                public CKavrel::CMultiDispatch<WindowI2C, CKavrel::FeatureImp, IKV_I2C, IKV_Resource>,
                                public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(WindowI2C)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_I2C)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(WindowI2C)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_I2C, IID_IKV_I2C, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP Read(IKV_Transaction*, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction*, SAFEARRAY* data) override;
    STDMETHODIMP WriteThenRead(IKV_Transaction*, SAFEARRAY* data, long count, SAFEARRAY** read) override;
    STDMETHODIMP SetAddress(IKV_Transaction*, long address) override;
    STDMETHODIMP SetFrequency(IKV_Transaction*, long frequency) override;
    STDMETHODIMP Address(long* address) override;
    STDMETHODIMP Frequency(long* frequency) override;
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override;

    // Guards the window and the logs, and keeps the bytes of one transfer together when several
    // threads call.
    std::mutex lock;
    boardsim::I2cMemoryWindow window;
    std::vector<std::string> calls; // "address 80", "frequency 400000", "write", "writeThenRead 4"
    // The element types of each Write, in step with the "write" entries of `calls`.
    std::vector<std::vector<VARTYPE>> writeTypes;
    long address = 0;
    long frequency = 0;

private:
    // Doesn't lock, because Read and WriteThenRead already hold the mutex and locking it twice on
    // one thread is not allowed.
    SAFEARRAY* readWindow(long count);
};

// What one Execute gave back.
struct Outcome {
    // Starts as a failure, so an Outcome that was never filled in can't pass for success.
    HRESULT hr = E_FAIL;
    std::vector<_variant_t> results;
    std::wstring error; // the error information's text
};
Outcome run(IKV_Command* command, IKV_Transaction* transaction, const std::vector<_variant_t>& arguments);

// A VT_ARRAY | VT_VARIANT value of VT_UI1 bytes from `lowerBound` on.
_variant_t dataArray(const Bytes& bytes, long lowerBound = 0);
// The bytes of such a value (holes as 0) and its lower bound.
Bytes bytesOf(const _variant_t& value);
// -1 if the value is no array.
long lowerBoundOf(const _variant_t& value);
// Values wrap from 255 to 0, so a long run repeats every 256 bytes.
Bytes counting(size_t count, unsigned char first = 1);
// A VT_ARRAY | VT_UI1 value of `count` bytes (no VARIANT elements).
_variant_t plainByteArray(unsigned long count);

// A command made by its creation key.
IKV_ElectronicComponentFeaturePtr createCommand(const wchar_t* key);

// A transaction of the project that records every progress and name a command gives it.
class ATL_NO_VTABLE RecordingTransaction : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                           public ATL::IDispatchImpl<IKV_Transaction, &IID_IKV_Transaction, &LIBID_CKavrel7> {
public:
    // Only these interfaces are exposed; the inner object's other interfaces can't be reached
    // through the wrapper.
    BEGIN_COM_MAP(RecordingTransaction)
        COM_INTERFACE_ENTRY(IKV_Transaction)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP Close() override { return inner->Close(); }
    STDMETHODIMP CloseWithError() override { return inner->CloseWithError(); }
    STDMETHODIMP Cancel() override { return inner->Cancel(); }
    STDMETHODIMP WaitForCompletion() override { return inner->WaitForCompletion(); }
    STDMETHODIMP GetName(long depth, BSTR* name) override { return inner->GetName(depth, name); }
    STDMETHODIMP CreateNestedTransaction(double weight, IKV_Transaction** nested) override
    {
        // The nested transaction comes straight from `inner` without a wrapper, so progress and
        // names given to it are not recorded here.
        return inner->CreateNestedTransaction(weight, nested);
    }
    // True for this wrapper, and otherwise whatever `inner` answers.
    STDMETHODIMP IsSameTransaction(IUnknown* other, VARIANT_BOOL* same) override;
    STDMETHODIMP get_Progress(double* progress) override { return inner->get_Progress(progress); }
    STDMETHODIMP put_Progress(double progress) override;
    STDMETHODIMP get_Name(BSTR* name) override { return inner->get_Name(name); }
    STDMETHODIMP put_Name(BSTR name) override;
    STDMETHODIMP get_Status(long* status) override { return inner->get_Status(status); }
    STDMETHODIMP get_CloseOnError(VARIANT_BOOL* close) override { return inner->get_CloseOnError(close); }
    STDMETHODIMP DisableCloseOnError() override { return inner->DisableCloseOnError(); }

    // Both return copies, in the order the values arrived.
    std::vector<double> progress();
    std::vector<std::wstring> names();

    // Must be set before the first forwarded call, which `recording` sees to; the reference keeps
    // the wrapped transaction alive.
    ATL::CComPtr<IKV_Transaction> inner;

private:
    // Guards the two lists below, not the calls to `inner`.
    std::mutex m_lock;
    std::vector<double> m_progress;
    std::vector<std::wstring> m_names;
};

// A recording transaction over `inner`.
ATL::CComPtr<RecordingTransaction> recording(IKV_Transaction* inner);

} // namespace memorytest
