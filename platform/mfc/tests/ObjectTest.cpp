// Run-time classes: the kind-of chain, creation, names, schemas.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a three-step class chain, each step with a stronger macro, and checks what each gives at
// run time: DYNAMIC only type tests, DYNCREATE also creation, SERIAL also a schema and storing.
// The DECLARE macro in a class needs the matching IMPLEMENT macro at file scope, which names the
// base and so links the chain that IsKindOf climbs.
class CShape : public CObject
{
    DECLARE_DYNAMIC(CShape)
};

class CCircle : public CShape
{
    DECLARE_DYNCREATE(CCircle)
};

class CStoredCircle : public CCircle
{
    DECLARE_SERIAL(CStoredCircle)
};

} // namespace

IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)
IMPLEMENT_SERIAL(CStoredCircle, CCircle, VERSIONABLE_SCHEMA | 2)

namespace {

TEST(MfcObject, IsKindOfFollowsTheChainUpOnly)
{
    CStoredCircle stored;
    const CObject& object = stored;
    EXPECT_EQ(object.GetRuntimeClass(), RUNTIME_CLASS(CStoredCircle));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CStoredCircle)));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CObject)));
    // CCmdTarget derives from CObject too, but sits on another branch.
    EXPECT_FALSE(object.IsKindOf(RUNTIME_CLASS(CCmdTarget)));

    CCircle circle;
    EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(CStoredCircle)));
    EXPECT_STREQ(circle.GetRuntimeClass()->m_lpszClassName, "CCircle");
    // The size is kept as an int, hence the cast.
    EXPECT_EQ(RUNTIME_CLASS(CCircle)->m_nObjectSize, static_cast<int>(sizeof(CCircle)));
}

TEST(MfcObject, CreatesOnlyCreatableClasses)
{
    // CreateObject returns a heap object that the caller owns.
    std::unique_ptr<CObject> circle(RUNTIME_CLASS(CCircle)->CreateObject());
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->GetRuntimeClass(), RUNTIME_CLASS(CCircle));
    // A class without DYNCREATE or SERIAL has no creation function, so the result is null.
    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(MfcObject, FindsClassesByName)
{
    EXPECT_EQ(CRuntimeClass::FromName("CStoredCircle"), RUNTIME_CLASS(CStoredCircle));
    // Classes of the layer itself are found from every module.
    EXPECT_EQ(CRuntimeClass::FromName("CCmdTarget"), RUNTIME_CLASS(CCmdTarget));
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
    // A null name finds nothing, like an unknown one.
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CStoredCircle"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
}

TEST(MfcObject, SerializableByItsSchema)
{
    // The flag is stored together with the schema number 2.
    EXPECT_EQ(RUNTIME_CLASS(CStoredCircle)->m_wSchema, VERSIONABLE_SCHEMA | 2);
    EXPECT_TRUE(CStoredCircle().IsSerializable());
    EXPECT_FALSE(CCircle().IsSerializable());
}

} // namespace
