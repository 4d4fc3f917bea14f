// The live-object registry: every counted object is in it for exactly its lifetime.
#include "DbgRefCounter.h"
#include "TypeName.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Tracked : public Debug::DbgRefCounter {};

TEST(LiveObjects, AnObjectIsRegisteredForItsLifetime)
{
    const size_t before = Debug::comObjects()->count();
    {
        auto first = std::make_unique<Tracked>();
        auto second = std::make_unique<Tracked>();
        EXPECT_EQ(before + 2, Debug::comObjects()->count());
        Debug::comObjects()->dump(); // walks the set under its lock; prints only
    }
    EXPECT_EQ(before, Debug::comObjects()->count());
    EXPECT_EQ(Debug::comObjects(), Debug::comObjects()); // one registry per process
}

TEST(LiveObjects, ReportsNameTheMostDerivedClass)
{
    Tracked object;
    const Debug::DbgRefCounter& base = object;
    EXPECT_EQ("(anonymous namespace)::Tracked", Debug::readableTypeName(typeid(base)));
}

} // namespace
