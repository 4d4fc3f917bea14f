/*
 * Gives the GUI tests a simulated chip, the XML database that describes it, connection settings
 * that name it, and control over the CKavrel.exe process that serves the projects.
 * writeChipDatabase comes first; addRegistersByName then edits the file it wrote, and
 * writeSettingsFile needs a server that finds the chip kChipUid in it. The port given to
 * writeChipDatabase ends up in the database's TcpIn object, so it has to be the board's data port.
 * Failed COM calls and file errors surface as std::runtime_error, while killServer and serverLeft
 * answer with a bool.
 */
#include "BoardFixture.h"

#include <windows.h>
#include <comdef.h>
#include <tlhelp32.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "CKavrelHelper7.h"
#include "FixtureRegisters.h"
#include "KavrelUtil/Components.h"
#include "KavrelUtil/ObjectModel.h"

// Defines IProjectSettingsPtr, a _com_ptr_t that releases its reference when it goes out of scope,
// also when check throws.
_COM_SMARTPTR_TYPEDEF(IProjectSettings, IID_IProjectSettings);

namespace appkavreltest {
namespace {

// A failed call, named, with its HRESULT.
struct CallFailed : std::runtime_error {
    // hex is static because it runs here before the object is complete; inside the initialisers,
    // result means the parameter.
    CallFailed(const char* what, HRESULT result)
        : std::runtime_error(std::string(what) + " failed: " + hex(result)), result(result)
    {
    }
    static std::string hex(HRESULT result)
    {
        // Room for "0x", eight digits and the terminator. HRESULT is a signed long, hence the
        // cast: E_FAIL prints as 0x80004005.
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
        return code;
    }
    HRESULT result;
};

// Turns a failed HRESULT into a CallFailed that carries the name of the call. Only negative codes
// count as failures, so S_FALSE passes.
void check(HRESULT result, const char* what)
{
    if (FAILED(result))
        throw CallFailed(what, result);
}

// A running CKavrel.exe, opened for waiting (and what else is asked); null when none runs.
HANDLE openServer(DWORD access = SYNCHRONIZE)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return nullptr;
    // Process32FirstW fails unless dwSize holds the structure's size beforehand.
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    HANDLE found = nullptr;
    // Stops at the first matching process that could be opened, comparing names without regard to
    // case. When OpenProcess fails, found stays null and the walk goes on. The caller owns the
    // returned handle and has to close it.
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, L"CKavrel.exe") == 0)
            found = OpenProcess(access, FALSE, entry.th32ProcessID);
    CloseHandle(snapshot);
    return found;
}

// Puts one connector of a component on the bus "bus-tcp". saveBoardProjectSettings calls it for
// the PC's connector and for the chip's, and both must get the same id, as that is what pairs
// them.
void setBusId(const IKV_ElectronicComponentPtr& component, const wchar_t* connector)
{
    IKV_ElectronicComponentFeaturePtr feature;
    check(component->GetFeature(_bstr_t(connector), &feature), "GetFeature");
    // This conversion queries the feature for the other interface. If the feature lacks it, the
    // pointer is null and the first -> throws _com_error, which writeSettingsFile translates.
    const IKV_PropertiesPtr properties(feature);
    check(properties->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-tcp")), "SetProperty BusId");
    // SetProperty changes the stored property; this call has the feature take its state from the
    // properties, so it must come after it.
    check(feature->LoadFromProperties(), "LoadFromProperties");
}

} // namespace

SimulatedBoard::SimulatedBoard()
{
    // The chip has to exist before it can get an id or a protocol, so this command goes first.
    // query throws on an error reply, so a refused command ends the construction.
    board.query("chip add 37");
    setChipId(kChipName);
    board.query("chip serial-one 37 on");
}

void SimulatedBoard::setChipId(const std::string& id)
{
    board.query("chip id 37 " + id);
}

void writeChipDatabase(const std::string& appDataFolder, uint16_t dataPort)
{
    const std::string repository = appDataFolder + "\\Repository";
    // CreateDirectoryA makes one level at a time, so the outer folder comes first. The results are
    // ignored because a folder that already exists is fine; if one is really missing, the stream
    // below does not open and the check at the end throws.
    CreateDirectoryA(appDataFolder.c_str(), nullptr);
    CreateDirectoryA(repository.c_str(), nullptr);
    std::ofstream file(repository + "\\kvsim.xml", std::ios::binary);
    // The raw string is closed and reopened wherever a constant, the port or the register XML goes
    // in. Features refer to each other in two ways: Dependency and PhysicalConnector hold uids,
    // while the accessors' Read and Write hold a command's Name, so renaming a command means
    // changing its accessor too. The end of the Features list, with kvsim-prints last, and the
    // closing database tag are searched for literally by addRegistersByName and must keep their
    // spelling.
    file << R"(<?xml version="1.0" encoding="utf-8"?>
<database uid="DbKvSim" version="1" file_version="2" ckavrel_version="7">
  <object uid="kvsim-chip"><property name="ObjectType">ElectronicComponent</property>
    <property name="Name">)" << kChipName << R"(</property>
    <property name="UID">kvsim-chip</property>
    )" << fixtureRegisterCollection() << R"(
    <collection name="Features"><object_ref uid="kvsim-connector"/><object_ref uid="kvsim-stream"/>
      <object_ref uid="kvsim-serial-one"/><object_ref uid="kvsim-device-id"/><object_ref uid="kvsim-verify"/>
      <object_ref uid="kvsim-register-read"/><object_ref uid="kvsim-register-write"/><object_ref uid=")"
         << kRegisterAccessorUid << R"("/>
      <object_ref uid="kvsim-ramread"/><object_ref uid="kvsim-ramwrite"/>
      <object_ref uid="kvsim-memory-unconnected"/><object_ref uid="kvsim-memory"/><object_ref uid="kvsim-prints"/></collection>
  </object>
  <object uid="kvsim-connector"><property name="ObjectType">Connector</property><property name="CoClass">Connector</property>
    <property name="FeatureType">Connector</property><property name="Name">TCP</property>
    <property name="[user]BusId"></property></object>
  <object uid="kvsim-stream"><property name="CoClass">TcpIn</property><property name="Name">Stream</property>
    <property name="PhysicalConnector">kvsim-connector</property>
    <property name="address">127.0.0.1</property><property name="port">)" << dataPort << R"(</property></object>
  <object uid="kvsim-serial-one"><property name="CoClass">SerialOneMessenger</property><property name="Name">SerialOne</property>
    <property name="Dependency">kvsim-stream</property><property name="FeatureType">Messenger</property>
    <property name="User">true</property></object>
  <object uid="kvsim-device-id"><property name="CoClass">DeviceIDCommand</property><property name="Name">DeviceId</property>
    <property name="FeatureType">DeviceId</property><property name="Dependency">kvsim-serial-one</property></object>
  <object uid="kvsim-verify"><property name="CoClass">VerifyChip</property><property name="Name">VerifyChip</property>
    <property name="Dependency">kvsim-device-id</property></object>
  <object uid="kvsim-register-read"><property name="CoClass">RegisterReadByDBO</property><property name="Name">RegisterReadByDBO</property>
    <property name="FeatureType">Command</property><property name="WorkingMode">16bit</property></object>
  <object uid="kvsim-register-write"><property name="CoClass">RegisterWriteByDBO</property><property name="Name">RegisterWriteByDBO</property>
    <property name="FeatureType">Command</property><property name="WorkingMode">16bit</property></object>
  <object uid=")" << kRegisterAccessorUid << R"("><property name="CoClass">RegisterAccessor</property>
    <property name="FeatureType">RegisterAccessor</property>
    <property name="Read">RegisterReadByDBO</property><property name="Write">RegisterWriteByDBO</property></object>
  <object uid="kvsim-ramread"><property name="CoClass">RamRead</property><property name="Name">RamRead</property>
    <property name="FeatureType">Command</property><property name="ConsoleCommand">true</property></object>
  <object uid="kvsim-ramwrite"><property name="CoClass">RamWrite</property><property name="Name">RamWrite</property>
    <property name="FeatureType">Command</property></object>
  <object uid="kvsim-memory"><property name="CoClass">MemoryAccessor</property><property name="FeatureType">MemoryAccessor</property>
    <property name="Read">RamRead</property><property name="Write">RamWrite</property>
    <property name="StartMemory">0</property><property name="EndMemory">)" << kMemoryEnd << R"(</property></object>
  <object uid="kvsim-prints"><property name="CoClass">PrintFilterMessenger</property><property name="Name">Prints</property>
    <property name="Dependency">kvsim-serial-one</property><property name="FeatureType">Messenger</property>
    <property name="SupportsPrints">true</property><property name="User">false</property></object>
  <object uid="kvsim-memory-unconnected"><property name="CoClass">MemoryAccessor</property>
    <property name="FeatureType">MemoryAccessor</property><property name="Name">Unconnected</property>
    <property name="Read">NoSuchRead</property><property name="Write">NoSuchWrite</property>
    <property name="StartMemory">0</property><property name="EndMemory">0xFF</property></object>
)" << fixtureRegisterObjects("kvsim-chip") << R"(</database>
)";
    if (!file)
        throw std::runtime_error("the chip database could not be written");
}

// Edits the file as text at two anchors and writes it back whole. Call it once per written
// database: the anchors remain afterwards, so a second call would insert the same objects again.
void addRegistersByName(const std::string& appDataFolder)
{
    const std::string path = appDataFolder + "\\Repository\\kvsim.xml";
    std::string xml;
    {
        // The inner scope closes the input before the same path is opened for writing. A missing
        // file leaves xml empty, so the first insert throws and nothing is written.
        std::ifstream file(path, std::ios::binary);
        xml.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Puts text directly in front of the first occurrence of before. Both insertions happen in
    // memory, so a missing anchor leaves the file as it was.
    const auto insert = [&xml](const std::string& before, const std::string& text) {
        const size_t at = xml.find(before);
        if (at == std::string::npos)
            throw std::runtime_error("the chip database has no " + before);
        xml.insert(at, text);
    };
    // The new references land ahead of kvsim-prints, inside the Features collection; the objects
    // they name follow in the next insertion.
    insert(R"(<object_ref uid="kvsim-prints"/></collection>)",
           R"(<object_ref uid="kvsim-cache"/><object_ref uid="kvsim-regread"/><object_ref uid="kvsim-regwrite"/>)");
    insert("</database>", R"(  <object uid="kvsim-cache"><property name="CoClass">RegisterCache</property>
    <property name="FeatureType">RegisterCache</property><property name="CacheAllRegisters">true</property></object>
  <object uid="kvsim-regread"><property name="CoClass">RegisterReadByStr</property><property name="Name">RegisterRead</property>
    <property name="FeatureType">Command</property></object>
  <object uid="kvsim-regwrite"><property name="CoClass">RegisterWriteByStr</property><property name="Name">RegisterWrite</property>
    <property name="FeatureType">Command</property></object>
)");
    // The temporary stream is closed at the end of this statement, so the content is flushed
    // before the file is opened again below.
    std::ofstream(path, std::ios::binary) << xml;
    if (!std::ifstream(path))
        throw std::runtime_error("the chip database could not be written");
}

void waitForServerToLeave()
{
    // Returns after 100 seconds at the latest, whatever the outcome; use serverLeft where the
    // answer matters.
    serverLeft(100);
}

bool killServer()
{
    const HANDLE server = openServer(SYNCHRONIZE | PROCESS_TERMINATE);
    if (!server)
        return false;
    // TerminateProcess only starts the end of the process, so the wait of up to 30 seconds
    // confirms that it is gone. The 9 becomes its exit code.
    const bool ended = TerminateProcess(server, 9) && WaitForSingleObject(server, 30000) == WAIT_OBJECT_0;
    CloseHandle(server);
    return ended;
}

bool serverLeft(int seconds)
{
    const DWORD start = GetTickCount();
    // Looks again after each process that ended, since another may be running. The time limit
    // covers all rounds together.
    for (;;) {
        const HANDLE server = openServer();
        if (!server)
            return true;
        // The unsigned subtraction stays right when the tick count wraps around.
        const DWORD spent = GetTickCount() - start;
        const DWORD limit = DWORD(seconds) * 1000;
        // Waits only for what is left: with 5 seconds and 1200 ms spent, 3800 ms. Once the limit
        // is reached it counts as a timeout without waiting, so 0 seconds just asks whether a
        // server runs now.
        const DWORD result = spent < limit ? WaitForSingleObject(server, limit - spent) : WAIT_TIMEOUT;
        CloseHandle(server);
        if (result == WAIT_TIMEOUT)
            return false;
    }
}

namespace {

// Builds the project in the server step by step: an empty project, the chip object from the
// database, a component made from it, then both connectors on one bus. Only then is the project
// saved, so the file holds the bus ids.
void saveBoardProjectSettings(const std::string& path)
{
    const IKV_ProjectRepositoryPtr repository = KavrelUtil::GetRepository(0x06030000);
    if (!repository)
        throw std::runtime_error("no project repository");
    IKV_ProjectPtr project;
    check(repository->CreateProject(&project), "CreateProject");
    const IKV_DatabasePtr database = KavrelUtil::GetDatabaseManager();
    if (!database)
        throw std::runtime_error("no chip database");
    IKV_DatabaseObjectPtr chip;
    check(database->GetObject(_bstr_t(kChipUid), &chip), "GetObject");
    IKV_ElectronicComponentPtr component;
    check(project->CreateElectronicComponent(chip, &component), "CreateElectronicComponent");
    setBusId(KavrelUtil::GetPcComponent(project), L"TCP_PLUGIN-CONNECTOR-UID-0");
    setBusId(component, L"kvsim-connector");

    CLSID clsid;
    // The helper's class is looked up by its ProgID at run time, so the helper library must be
    // registered on the machine.
    check(CLSIDFromProgID(L"CKavrelHelper7.ProjectSettings", &clsid), "CLSIDFromProgID");
    IProjectSettingsPtr settings;
    // The smart pointer's & hands out the address of its inner interface pointer, and the pointer
    // then owns the reference.
    check(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IProjectSettings, reinterpret_cast<void**>(&settings)),
          "CoCreateInstance");
    check(settings->SaveConnectionSettings(0, project, _bstr_t(path.c_str()), VARIANT_TRUE), "SaveConnectionSettings");
}

} // namespace

void writeSettingsFile(const std::string& path)
{
    // The smart pointers and _bstr_t report failures as _com_error, which does not derive from
    // std::exception. It is rethrown as CallFailed so that callers need to handle
    // std::runtime_error only; what check throws passes through unchanged.
    try {
        saveBoardProjectSettings(path);
    } catch (const _com_error& error) {
        throw CallFailed("a call to CKavrel.exe", error.Error());
    }
}

} // namespace appkavreltest
