// The compiled file is a file format: the compiler must keep writing exactly the bytes it wrote
// when these digests were taken, for the fixtures and for a mid-size generated database.
#include "GeneratedDatabase.h"
#include "VodTestSupport.h"

#include <cinttypes>

using namespace vod;
using namespace vod::testing;

namespace {

// FNV-1a, 64 bits: enough to tell two files apart, not a guard against tampering.
uint64_t digest(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Compiles files named by relative paths (the DatabaseInfo objects hold the path as given, so
// the bytes do not depend on the temp folder) and returns the compiled file's size and digest.
std::pair<size_t, uint64_t> compileInFolder(const cmn::testing::TempFolder& folder,
                                            const std::vector<std::string>& names)
{
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(folder.path().c_str());
    xml_to_vod(names, "databases.vod");
    SetCurrentDirectoryA(previous);
    const std::vector<uint8_t> bytes = readBytes(folder.file("databases.vod"));
    EXPECT_EQ("", find_damage(bytes.data(), bytes.size()));
    return {bytes.size(), digest(bytes)};
}

// Groups, flags, references to nowhere, a uid moving groups, a duplicate uid, a sorted register
// block, columns, ignored elements, comments, split text and a database reference.
std::string variedDatabase()
{
    return database("DbVaried", R"(
    <database_ref uid="DbScaler"/>
    <object uid="late" index="G2"><property name="[readonly,caseinsensitive]Mode">fast</property>
      <property name="Split">one<!-- c -->two</property><property name="Empty"/>
      <unknown><object uid="hidden"/></unknown>
      <object_ref name="Next" uid="moved"/></object>
    <object uid="moved" preload="P1"><property name="ObjectType">ElectronicComponent</property></object>
    <object uid="blk" index="G2"><property name="ObjectType">RegisterBlock</property>
      <collection name="Registers"><object_ref uid="r10"/><object_ref uid="r8"/><object_ref uid="rA"/></collection>
      <property name="After">x</property></object>
    <object uid="r10"><property name="ObjectType">Register</property><property name="Address">0x10</property></object>
    <object uid="r8"><property name="ObjectType">Bitfield</property><property name="Address">0x8</property>
      <property name="Width">3</property></object>
    <object uid="rA"><property name="ObjectType">Register</property><property name="Address">0xA</property></object>
    <object uid="late" index="G1"><property name="Again">2</property></object>
    <object uid="port"><property name="ObjectType">Connector</property><collection name="Pins"/></object>)");
}

TEST(ByteIdentity, FixturesCompileToTheRecordedBytes)
{
    cmn::testing::TempFolder folder;
    const std::vector<std::string> documents{scalerDatabase(), timerDatabase(), variedDatabase(),
                                             database("DbEmpty", "")};
    std::vector<std::string> names;
    for (size_t i = 0; i < documents.size(); ++i) {
        names.push_back(std::string(1, static_cast<char>('a' + i)) + ".xml");
        writeFile(folder.file(names.back()), documents[i]);
    }
    const auto [size, hash] = compileInFolder(folder, names);
    EXPECT_EQ(size, 3584u);
    EXPECT_EQ(hash, 0x5ea003d0802ad9beull) << std::hex << hash;
}

TEST(ByteIdentity, GeneratedDatabaseCompilesToTheRecordedBytes)
{
    cmn::testing::TempFolder folder;
    const DatabaseShape shape{3, 400, 4};
    std::vector<std::string> names;
    for (int chip = 0; chip < shape.chips; ++chip) {
        names.push_back("chip" + std::to_string(chip) + ".xml");
        writeGeneratedChip(folder.file(names.back()), chip, shape);
    }
    const auto [size, hash] = compileInFolder(folder, names);
    EXPECT_EQ(size, 885828u);
    EXPECT_EQ(hash, 0x71db74e22725d21aull) << std::hex << hash;
}

} // namespace
