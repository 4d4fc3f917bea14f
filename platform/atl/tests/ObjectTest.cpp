// Objects made in process: the creation steps and their failures, module locks, interface maps,
// ISupportErrorInfo, aggregation, class objects and a class's own release.
#include <gtest/gtest.h>

#include "ErrorInfoHook.h"
#include "TestObjects.h"

namespace atltest {
namespace {

using Steps = std::vector<std::string>;

// Gives each test a fresh Scenario and a lock baseline. Scenario::current() is shared state: a
// test sets there how creation should go, and the objects' steps are read back from it.
class AtlObjects : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.result()));
        Scenario::current() = Scenario();
        // Locks are counted from this baseline, so whatever the module already holds does not
        // disturb the expected numbers.
        m_baseLocks = ATL::_pAtlModule->GetLockCount();
    }
    LONG extraLocks() const { return ATL::_pAtlModule->GetLockCount() - m_baseLocks; }

    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
    LONG m_baseLocks = 0;
};

// Each case drives one creation through the shared Scenario, then compares the result, the
// recorded steps, the out pointer and the module locks.
TEST_F(AtlObjects, CreationRunsItsStepsInOrderAndFailuresDeleteTheObject)
{
    // Differs from the codes the other cases expect, which shows that FinalConstruct's own failure
    // code reaches the caller unchanged.
    const HRESULT kRefused = static_cast<HRESULT>(0x80045F36);
    struct Case {
        const char* what;
        bool throwInConstructor;
        HRESULT sectionResult;
        HRESULT finalConstructResult;
        HRESULT expected;
        Steps steps;
    };
    // When the section fails, FinalConstruct is skipped but FinalRelease and the destructor still
    // run. When the constructor throws, only "constructor" is recorded, as C++ runs no destructor
    // for an object that was never completed, and the caller sees E_OUTOFMEMORY instead of an
    // exception.
    const Case cases[] = {
        {"success", false, S_OK, S_OK, S_OK, {"constructor", "section", "FinalConstruct with 1 reference"}},
        {"FinalConstruct fails", false, S_OK, kRefused, kRefused,
         {"constructor", "section", "FinalConstruct with 1 reference", "FinalRelease", "destructor"}},
        {"the section cannot be set up", false, E_OUTOFMEMORY, S_OK, E_OUTOFMEMORY,
         {"constructor", "section", "FinalRelease", "destructor"}},
        {"the constructor throws", true, S_OK, S_OK, E_OUTOFMEMORY, {"constructor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last, empty member clears the steps left by the case before.
        Scenario::current() = Scenario{c.throwInConstructor, c.sectionResult, c.finalConstructResult, {}};
        // A non-null start value, so that the null check after a failure proves the creation
        // cleared the pointer.
        IAtlTestFirst* first = reinterpret_cast<IAtlTestFirst*>(0x1);
        EXPECT_EQ(c.expected, TestObject::CreateInstance(&first));
        EXPECT_EQ(c.steps, Scenario::current().steps);
        if (FAILED(c.expected)) {
            EXPECT_EQ(nullptr, first);
            EXPECT_EQ(0, extraLocks()) << "a failed creation holds no module lock";
            continue;
        }
        EXPECT_EQ(1, extraLocks()) << "a live object holds the module";
        EXPECT_EQ(0u, first->Release()) << "the creation leaves exactly the caller's reference";
        // The list carries on from the creation's three steps; the final Release appends the last
        // two.
        EXPECT_EQ((Steps{"constructor", "section", "FinalConstruct with 1 reference", "FinalRelease", "destructor"}),
                  Scenario::current().steps);
        EXPECT_EQ(0, extraLocks());
    }
}

// Unlike TestObject::CreateInstance, which hands out an interface with one reference, this returns
// the bare object with none. The caller must AddRef before use: here the count goes 0, 1, 0, and
// the last step deletes the object, so only the Scenario is read afterwards.
TEST_F(AtlObjects, CComObjectCreateInstanceStartsAtZeroReferences)
{
    ATL::CComObject<TestObject>* object = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<TestObject>::CreateInstance(&object));
    EXPECT_EQ(1u, object->AddRef());
    EXPECT_EQ(0u, object->Release());
    EXPECT_EQ("destructor", Scenario::current().steps.back());
}

TEST_F(AtlObjects, QueryInterfaceFollowsTheMap)
{
    CComPtr<IAtlTestFirst> first;
    ASSERT_EQ(S_OK, TestObject::CreateInstance(&first.p));

    CComPtr<IUnknown> unknown;
    ASSERT_EQ(S_OK, first->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    EXPECT_EQ(static_cast<IUnknown*>(first.p), unknown.p) << "the first row is the identity";

    CComPtr<IAtlTestSecond> second;
    ASSERT_EQ(S_OK, first.QueryInterface(&second.p));
    // COM identity: asking any interface of an object for IUnknown must give the same pointer, or
    // comparing objects would fail.
    CComPtr<IUnknown> unknownOfSecond;
    second->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknownOfSecond));
    EXPECT_EQ(unknown.p, unknownOfSecond.p);

    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(S_OK, second.QueryInterface(&dispatch.p));
    EXPECT_EQ(static_cast<IDispatch*>(first.p), dispatch.p) << "IDispatch through the first interface's branch";

    // Starts non-null to show that a refused query clears the out pointer.
    void* none = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(E_NOINTERFACE, first->QueryInterface(IID_IClassFactory, &none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(E_POINTER, first->QueryInterface(IID_IUnknown, nullptr));
}

TEST_F(AtlObjects, SupportErrorInfoAnswersOnlyForTheClassList)
{
    CComPtr<IAtlTestFirst> first;
    ASSERT_EQ(S_OK, TestObject::CreateInstance(&first.p));
    // The constructor queries for the interface and leaves the pointer null if that is refused,
    // hence the assert.
    CComQIPtr<ISupportErrorInfo> support(first.p);
    ASSERT_TRUE(support);
    EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(IID_IAtlTestFirst));
    // The object does implement this interface and IDispatch, yet both get S_FALSE: being in the
    // interface map is not enough.
    EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IID_IAtlTestSecond));
    EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IID_IDispatch));
}

TEST_F(AtlObjects, AnAggregatedObjectSpeaksForItsOuterObject)
{
    CComPtr<IAtlTestSecond> outer;
    ASSERT_EQ(S_OK, OuterObject::CreateInstance(&outer.p));
    EXPECT_EQ(1, InnerObject::live());
    EXPECT_EQ(2, extraLocks()) << "outer and inner each hold the module";

    CComPtr<IAtlTestFirst> first;
    ASSERT_EQ(S_OK, outer.QueryInterface(&first.p)) << "the inner interface through the outer map";
    LONG sum = 0;
    EXPECT_EQ(S_OK, first->Add(2, 3, &sum));
    EXPECT_EQ(5, sum);
    EXPECT_TRUE(first.IsEqualObject(outer)) << "the inner interface has the outer identity";
    CComPtr<IAtlTestSecond> back;
    EXPECT_EQ(S_OK, first.QueryInterface(&back.p)) << "the inner object asks the outer one";
    EXPECT_EQ(outer.p, back.p);

    // References taken on the inner interface count on the outer object.
    const ULONG viaInner = first->AddRef();
    // Only the difference is compared. With one shared count the second AddRef returns exactly one
    // more than the first; with separate counts the two numbers would be unrelated.
    const ULONG viaOuter = outer->AddRef();
    EXPECT_EQ(viaInner + 1, viaOuter);
    outer->Release();
    first->Release();

    // All three pointers count on the outer object, so the inner one and both module locks go only
    // after the last of them is released.
    back.Release();
    first.Release();
    outer.Release();
    EXPECT_EQ(0, InnerObject::live()) << "the outer object releases the inner one";
    EXPECT_EQ(0, extraLocks());
}

TEST_F(AtlObjects, ClassObjectsCreateLockAndRefuseWrongAggregation)
{
    CComPtr<IClassFactory> inner, outer;
    // The first argument is the creator function that the class object calls later to make its
    // objects, passed here directly instead of through a registered object map.
    ASSERT_EQ(S_OK, InnerObject::_ClassFactoryCreatorClass::CreateInstance(&InnerObject::_CreatorClass::CreateInstance,
                                                                            IID_IClassFactory,
                                                                            reinterpret_cast<void**>(&inner)));
    ASSERT_EQ(S_OK, OuterObject::_ClassFactoryCreatorClass::CreateInstance(&OuterObject::_CreatorClass::CreateInstance,
                                                                            IID_IClassFactory,
                                                                            reinterpret_cast<void**>(&outer)));
    EXPECT_EQ(0, extraLocks()) << "a class object alone does not hold the module";

    CComPtr<IAtlTestFirst> first;
    EXPECT_EQ(S_OK, inner->CreateInstance(nullptr, IID_IAtlTestFirst, reinterpret_cast<void**>(&first)));
    EXPECT_TRUE(first);
    first.Release();

    CComPtr<IAtlTestSecond> someOuter;
    ASSERT_EQ(S_OK, outer->CreateInstance(nullptr, IID_IAtlTestSecond, reinterpret_cast<void**>(&someOuter)));
    void* object = nullptr;
    // The aggregating caller needs the inner object's own IUnknown to control its lifetime, so any
    // other interface is refused at creation.
    EXPECT_EQ(CLASS_E_NOAGGREGATION, inner->CreateInstance(someOuter, IID_IAtlTestFirst, &object))
        << "an aggregating caller must ask for IUnknown";
    // Asks for IUnknown, so the rule above is met and the refusal comes from the class itself.
    EXPECT_EQ(CLASS_E_NOAGGREGATION, outer->CreateInstance(someOuter, IID_IUnknown, &object))
        << "a class that is not aggregatable";
    EXPECT_EQ(nullptr, object);
    // This object and its inner one hold module locks; they must go before the LockServer checks,
    // which expect exactly 1 and then 0.
    someOuter.Release();

    EXPECT_EQ(S_OK, inner->LockServer(TRUE));
    EXPECT_EQ(1, extraLocks());
    EXPECT_EQ(S_OK, inner->LockServer(FALSE));
    EXPECT_EQ(0, extraLocks());
}

// Two AddRefs bring the count to 2 and one Release to 1, where the class disposes of itself and
// reports 0. The second reference is deliberately not released, and the object is not touched
// again.
TEST_F(AtlObjects, AClassMayReplaceItsRelease)
{
    ATL::CComObject<SelfDisposingObject>* object = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<SelfDisposingObject>::CreateInstance(&object));
    object->AddRef();
    object->AddRef();
    EXPECT_EQ(0u, object->Release()) << "disposed with one reference left";
    EXPECT_EQ(Steps{"disposed"}, Scenario::current().steps);
    EXPECT_EQ(0, extraLocks());
}

} // namespace
} // namespace atltest
