/*
 * Builds a server project around a simulated board, so that the accessor's reads and writes end in
 * the board's RAM, and takes it down again. The board starts first because the chip's entries need
 * its data port; the destructor lets go of the project before the board, which as a member lives
 * until the body has run.
 */
#include "BoardMemory.h"

#include "ServerTestSupport.h"

namespace memorytest {

namespace {

using serverchip::entry;

std::vector<IKV_DatabaseObjectPtr> chipFeatures(uint16_t port, const wchar_t* endMemory)
{
    std::vector<IKV_DatabaseObjectPtr> features = serverchip::serialOneEntries(port);
    // The accessor entry's Read and Write repeat the Name values of the two command entries.
    features.insert(features.end(),
                    {entry(L"ramread", L"RamRead", {{L"Name", L"RamRead"}, {L"FeatureType", L"Command"}}),
                     entry(L"ramwrite", L"RamWrite", {{L"Name", L"RamWrite"}, {L"FeatureType", L"Command"}}),
                     entry(L"memory", L"MemoryAccessor",
                           {{L"FeatureType", L"MemoryAccessor"}, {L"Read", L"RamRead"}, {L"Write", L"RamWrite"},
                            {L"StartMemory", L"0"},
                            {L"EndMemory", endMemory}})});
    return features;
}

} // namespace

BoardMemory::BoardMemory(const wchar_t* endMemory)
{
    CreateDirectoryA(m_appData.file("Repository").c_str(), nullptr);
    SetEnvironmentVariableA("KAVREL_APPDATA_FOLDER", m_appData.path().c_str());
    servertest::waitUntilNoServerRuns();
    m_board = std::make_unique<boardsim::BoardSimProcess>();
    m_board->query("chip add 37");
    m_board->query("chip serial-one 37 on");
    m_chip = serverchip::serverProject(L"TCP_PLUGIN-CONNECTOR-UID-0", L"bus-tcp");
    const IKV_MutableDatabaseObjectPtr description(entry(L"memory-chip", nullptr, {{L"Name", L"MemoryChip"}}));
    serverchip::connectComponent(m_chip, description, chipFeatures(m_board->dataPort(), endMemory));
    m_accessor = m_chip.feature(L"memory");
}

BoardMemory::~BoardMemory()
{
    // An out-of-process server stays while a client holds its objects, so the pointers go before
    // the wait.
    m_accessor = nullptr;
    if (m_chip.project)
        m_chip.project->Disconnect();
    m_chip = serverchip::ServerChip();
    servertest::waitUntilNoServerRuns();
}

} // namespace memorytest
