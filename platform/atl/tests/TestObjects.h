// In-process test classes: a two-interface dual class whose creation steps are recorded, an
// aggregating outer class over an aggregatable inner one, and a class with its own release.
#pragma once

#include <atlcom.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AtlTestFirstImpl.h"
#include "AtlTestObjects.h"

namespace atltest {

// What the next TestObject does, and what it did.
struct Scenario {
    bool throwInConstructor = false;
    HRESULT sectionResult = S_OK;
    HRESULT finalConstructResult = S_OK;
    std::vector<std::string> steps;

    static Scenario& current()
    {
        static Scenario scenario;
        return scenario;
    }
    static void record(const std::string& step) { current().steps.push_back(step); }
};

// A per-object section that records its set-up and can fail it.
class RecordingCriticalSection {
public:
    HRESULT Init()
    {
        Scenario::record("section");
        return Scenario::current().sectionResult;
    }
    HRESULT Term() { return S_OK; }
    HRESULT Lock() { return S_OK; }
    HRESULT Unlock() { return S_OK; }
};

struct RecordingThreadModel : ATL::CComMultiThreadModel {
    using AutoDeleteCriticalSection = RecordingCriticalSection;
};

class ATL_NO_VTABLE TestObject
    : public CComObjectRootEx<RecordingThreadModel>,
      public CComCoClass<TestObject, &CLSID_AtlTestObject>,
      public AtlTestFirstDispatch,
      public IDispatchImpl<IAtlTestSecond, &IID_IAtlTestSecond, &LIBID_AtlTestObjectsLib>,
      public ISupportErrorInfoImpl<&IID_IAtlTestFirst> {
public:
    TestObject()
    {
        Scenario::record("constructor");
        if (Scenario::current().throwInConstructor)
            throw std::runtime_error("constructor failed");
    }
    ~TestObject() { Scenario::record("destructor"); }

    HRESULT FinalConstruct()
    {
        Scenario::record("FinalConstruct with " + std::to_string(m_dwRef) + " reference");
        return Scenario::current().finalConstructResult;
    }
    void FinalRelease() { Scenario::record("FinalRelease"); }

    BEGIN_COM_MAP(TestObject)
        COM_INTERFACE_ENTRY(IAtlTestFirst)
        COM_INTERFACE_ENTRY(IAtlTestSecond)
        COM_INTERFACE_ENTRY2(IDispatch, IAtlTestFirst)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    STDMETHODIMP Twice(LONG value, LONG* result) override
    {
        if (!result)
            return E_POINTER;
        *result = 2 * value;
        return S_OK;
    }
};

// Aggregatable (the default of CComCoClass); counts its live instances.
class ATL_NO_VTABLE InnerObject
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<InnerObject, &CLSID_AtlTestFree>,
      public AtlTestFirstDispatch {
public:
    InnerObject() { ++live(); }
    ~InnerObject() { --live(); }
    static int& live()
    {
        static int count = 0;
        return count;
    }

    BEGIN_COM_MAP(InnerObject)
        COM_INTERFACE_ENTRY(IAtlTestFirst)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
};

// Implements IAtlTestSecond itself and hands IAtlTestFirst to an aggregated InnerObject.
class ATL_NO_VTABLE OuterObject
    : public CComObjectRootEx<CComMultiThreadModel>,
      public CComCoClass<OuterObject, &CLSID_AtlTestBoth>,
      public IDispatchImpl<IAtlTestSecond, &IID_IAtlTestSecond, &LIBID_AtlTestObjectsLib> {
public:
    DECLARE_NOT_AGGREGATABLE(OuterObject)

    HRESULT FinalConstruct() { return InnerObject::CreateInstance(GetControllingUnknown(), &m_inner.p); }
    void FinalRelease() { m_inner.Release(); }

    BEGIN_COM_MAP(OuterObject)
        COM_INTERFACE_ENTRY(IAtlTestSecond)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IAtlTestFirst, m_inner)
    END_COM_MAP()

    STDMETHODIMP Twice(LONG value, LONG* result) override
    {
        *result = 2 * value;
        return S_OK;
    }

private:
    CComPtr<IUnknown> m_inner;
};

// Disposes of itself when one reference is left, as an object owned by a list may.
class ATL_NO_VTABLE SelfDisposingObject
    : public CComObjectRootEx<CComMultiThreadModel>,
      public IDispatchImpl<IAtlTestSecond, &IID_IAtlTestSecond, &LIBID_AtlTestObjectsLib> {
public:
    ~SelfDisposingObject() { Scenario::record("disposed"); }

    ULONG InternalRelease()
    {
        const ULONG count = CComObjectRootEx::InternalRelease();
        return m_constructed && count == 1 ? 0 : count;
    }
    HRESULT FinalConstruct()
    {
        m_constructed = true;
        return S_OK;
    }

    BEGIN_COM_MAP(SelfDisposingObject)
        COM_INTERFACE_ENTRY(IAtlTestSecond)
    END_COM_MAP()

    STDMETHODIMP Twice(LONG value, LONG* result) override
    {
        *result = 2 * value;
        return S_OK;
    }

private:
    bool m_constructed = false;
};

} // namespace atltest
