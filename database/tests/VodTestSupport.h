// Fixtures of the database tests: XML files in a temp folder, compiled files and their bytes.
#pragma once

#include "vod/CheckRecord.h"
#include "vod/VodCompiler.h"
#include "vod/VodReader.h"
#include "vod/VodValidation.h"

#include "cmn/MemoryMappedFile.h"
#include "cmn/testing/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vod::testing {

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes the documents as a.xml, b.xml, ... into `folder` and returns their paths in that order.
inline std::vector<std::string> writeDocuments(const cmn::testing::TempFolder& folder,
                                               const std::vector<std::string>& documents)
{
    std::vector<std::string> files;
    for (size_t i = 0; i < documents.size(); ++i) {
        files.push_back(folder.file(std::string(1, static_cast<char>('a' + i)) + ".xml"));
        writeFile(files.back(), documents[i]);
    }
    return files;
}

// A database element with the four required attributes around `body`.
inline std::string database(const std::string& uid, const std::string& body)
{
    return "<database uid=\"" + uid + "\" version=\"1\" file_version=\"2\" ckavrel_version=\"7\">" +
           body + "</database>";
}

// The fixture chip databases: a scaler chip with its features, registers and a connector, and
// a timer chip, in two files whose objects land in different string groups.
inline std::string scalerDatabase()
{
    return database("DbScaler", R"(
    <object uid="chip1" index="Chip1">
      <property name="ObjectType">ElectronicComponent</property>
      <property name="Name">Scaler</property>
      <property name="[readonly,private]Vendor">Halvex</property>
      <object_ref name="Bus" uid="bus1"/>
      <object_ref name="Broken" uid="nowhere"/>
      <collection name="Features">
        <object_ref uid="featDdc"/><object_ref uid="featCache"/><object_ref uid="featI2c"/>
      </collection>
      <collection name="Registers"><object_ref uid="reg1"/><object_ref uid="reg2"/></collection>
    </object>
    <object uid="bus1"><property name="ObjectType">Bus</property></object>
    <object uid="featDdc" index="Chip1"><property name="PhysicalConnector">DDC</property></object>
    <object uid="featCache" index="Chip1"><property name="FeatureType">RegisterCache</property></object>
    <object uid="featI2c" index="Chip1"><property name="PhysicalConnector">I2C</property></object>
    <object uid="reg1" index="Chip1"><property name="ObjectType">Register</property>
                                     <property name="Name">CTRL</property></object>
    <object uid="reg2" index="Chip1"><property name="ObjectType">Register</property>
                                     <property name="Name">STATUS</property></object>
    <object uid="conn1"><property name="ObjectType">Connector</property>
                        <property name="Name">DDC</property></object>)");
}

inline std::string timerDatabase()
{
    return database("DbTimer", R"(
    <object uid="chip2" index="Chip2"><property name="ObjectType">ElectronicComponent</property>
                                      <property name="Name">Timer</property></object>
    <object uid="reg3" index="Chip2"><property name="ObjectType">Register</property>
                                     <property name="Name">CTRL</property></object>)");
}

// The bytes of a compiled file, read as the format's words and texts.
class FileImage {
public:
    explicit FileImage(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    size_t size() const { return m_bytes.size(); }
    uint32_t word(uint32_t offset) const
    {
        uint32_t value = 0;
        std::memcpy(&value, m_bytes.data() + offset, sizeof value);
        return value;
    }
    std::string text(uint32_t reference) const
    {
        return std::string(reinterpret_cast<const char*>(m_bytes.data() + reference));
    }
    const uint8_t* at(uint32_t offset) const { return m_bytes.data() + offset; }

private:
    std::vector<uint8_t> m_bytes;
};

// A compiled file mapped read-only; its search caches are dropped with the mapping.
class MappedDatabase {
public:
    explicit MappedDatabase(const std::string& path)
    {
        m_file.open(path, cmn::MemoryMappedFile::ReadOnly, 0);
    }
    ~MappedDatabase() { release_caches(base()); }

    const uint8_t* base() const { return m_file.data(); }

    Record object(const char* uid) const { return object_of_uid(base(), find_string(base(), uid)); }
    std::vector<std::string> uids(const std::vector<Record>& records) const
    {
        std::vector<std::string> result;
        for (Record record : records)
            result.push_back(get_uid(base(), record));
        return result;
    }

private:
    cmn::MemoryMappedFile m_file;
};

// XML files written into a temp folder and compiled into "databases.vod" there.
class CompiledFixture {
public:
    // Compiled in the order given.
    explicit CompiledFixture(const std::vector<std::string>& documents)
        : m_files(writeDocuments(m_folder, documents))
    {
        xml_to_vod(m_files, output());
        // What the compiler writes, the opening check must accept.
        const std::vector<uint8_t> bytes = readBytes(output());
        EXPECT_EQ("", find_damage(bytes.data(), bytes.size()));
    }

    std::string output() const { return m_folder.file("databases.vod"); }
    const std::vector<std::string>& files() const { return m_files; }
    FileImage image() const { return FileImage(readBytes(output())); }

private:
    cmn::testing::TempFolder m_folder;
    std::vector<std::string> m_files;
};

// Flips a byte of the file where it lies, and gives the file back its times: the file is the
// one its record names, so only the reads find the damage.
inline void damageKeepingTheTimes(const std::string& path, uint32_t offset)
{
    const auto before = identity_of(path);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME created, accessed, written;
    GetFileTime(file, &created, &accessed, &written);
    uint8_t byte = 0;
    DWORD done = 0;
    SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN);
    ReadFile(file, &byte, 1, &done, nullptr);
    byte ^= 0x10;
    SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN);
    WriteFile(file, &byte, 1, &done, nullptr);
    SetFileTime(file, &created, &accessed, &written);
    CloseHandle(file);
    ASSERT_TRUE(before && identity_of(path) == before);
}

// Expects `action` to throw vod::Error whose message contains `part`.
template <typename Action>
::testing::AssertionResult failsWith(Action action, const std::string& part)
{
    try {
        action();
    } catch (const std::exception& error) {
        if (std::string(error.what()).find(part) != std::string::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "message: " << error.what();
    }
    return ::testing::AssertionFailure() << "nothing thrown";
}

} // namespace vod::testing
