// An object model made of plain records for the Info text and dialog: each reader hands out
// what its record holds, and throws where the record says a call fails.
#pragma once

#include "ObjectModelView.h"

#include <kcl/Exception.h>

namespace traytest {

using namespace CKavrel::info;

// What the readers of one feature hand out. An empty optional stands for a part the feature does
// not have. For properties this differs from an empty list: an empty list prints "Number of
// properties: 0", while no list leaves out the whole property section.
struct FeatureRecord {
    bool connected = false;
    std::wstring uid;
    std::optional<PropertyList> properties;
    std::optional<long> i2cAddress;
    std::optional<std::wstring> busId;
    std::optional<DdcSettings> ddc;
    std::optional<SerialSettings> serial;
    std::optional<PollerSettings> poller;
    std::optional<MemoryRange> memory;
    // Makes uid() throw; the other readers still answer.
    bool uidFails = false;
};

// The features keep their order in this list all the way to the text, so tests can pick one by its
// index.
struct ComponentRecord {
    std::wstring id;
    PropertyList properties;
    std::vector<FeatureRecord> features;
};

struct ProjectRecord {
    std::wstring uid;
    bool connected = false;
    PropertyList properties;
    std::vector<ComponentRecord> components;
};

// Throws on every call, but is not marked as such, so a caller that returns a value still needs a
// return statement after it. The message is the reason that the text shows behind "Cannot read the
// object model: ".
inline void failCall()
{
    throw kcl::Exception(L"The RPC server is unavailable.", HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE));
}

// Holds its own copy of the record, so it does not depend on the list it was made from. The
// readers do not look at `connected`: a disconnected feature still hands out its parts, and
// leaving them out is left to the code that writes the text.
class FakeFeature : public FeatureView {
public:
    explicit FakeFeature(const FeatureRecord& record) : m(record) {}
    bool isConnected() override { return m.connected; }
    std::wstring uid() override
    {
        if (m.uidFails)
            failCall();
        return m.uid;
    }
    std::optional<PropertyList> properties() override { return m.properties; }
    std::optional<long> i2cAddress() override { return m.i2cAddress; }
    std::optional<std::wstring> connectorBusId() override { return m.busId; }
    std::optional<DdcSettings> ddcSettings() override { return m.ddc; }
    std::optional<SerialSettings> serialSettings() override { return m.serial; }
    std::optional<PollerSettings> poller() override { return m.poller; }
    std::optional<MemoryRange> memoryAccessor() override { return m.memory; }

private:
    FeatureRecord m;
};

class FakeComponent : public ComponentView {
public:
    explicit FakeComponent(const ComponentRecord& record) : m(record) {}
    std::wstring instanceId() override { return m.id; }
    PropertyList properties() override { return m.properties; }
    // Each call builds new views that the caller owns, in the order of the records.
    std::vector<std::unique_ptr<FeatureView>> features() override
    {
        std::vector<std::unique_ptr<FeatureView>> features;
        for (const auto& feature : m.features)
            features.push_back(std::make_unique<FakeFeature>(feature));
        return features;
    }

private:
    ComponentRecord m;
};

class FakeProject : public ProjectView {
public:
    explicit FakeProject(const ProjectRecord& record) : m(record) {}
    std::wstring instanceUid() override { return m.uid; }
    bool isConnected() override { return m.connected; }
    PropertyList properties() override { return m.properties; }
    // As with the features, every call makes a fresh set of views; changing one set cannot affect
    // the next.
    std::vector<std::unique_ptr<ComponentView>> components() override
    {
        std::vector<std::unique_ptr<ComponentView>> components;
        for (const auto& component : m.components)
            components.push_back(std::make_unique<FakeComponent>(component));
        return components;
    }

private:
    ProjectRecord m;
};

// The root of the fake. It takes the records by value and each level copies its part further down,
// so a test has to change a record before it builds the model.
class FakeObjectModel : public ObjectModelView {
public:
    explicit FakeObjectModel(std::vector<ProjectRecord> projects) : m_projects(std::move(projects)) {}
    std::vector<std::unique_ptr<ProjectView>> projects() override
    {
        std::vector<std::unique_ptr<ProjectView>> projects;
        for (const auto& project : m_projects)
            projects.push_back(std::make_unique<FakeProject>(project));
        return projects;
    }

private:
    std::vector<ProjectRecord> m_projects;
};

// A project with a PC component that has a connected connector feature with every part, and
// a chip with one disconnected feature that would have parts too.
inline ProjectRecord benchProject()
{
    // Sets every optional, so that each part of the feature text appears once.
    FeatureRecord connector;
    connector.connected = true;
    connector.uid = L"{F-1}";
    // The brackets in front of the name hold the flags; the text shows the name alone and the
    // flags after the value.
    connector.properties = PropertyList{{L"[readonly,private]Name", L"x"}};
    connector.i2cAddress = 110;
    connector.busId = L"I2C-0";
    connector.ddc = DdcSettings{100, 55};
    // In the text these are baud rate 115200, stop 1, parity 0, data 8 and port COM7.
    connector.serial = SerialSettings{115200, 1, 0, 8, L"COM7"};
    connector.poller = PollerSettings{250, true};
    connector.memory = MemoryRange{4096, 8191};

    // `connected` stays false while an address and a poller are set: if they showed up in the
    // text, the test of the whole text would fail.
    FeatureRecord idle;
    idle.uid = L"{F-2}";
    idle.properties = PropertyList{};
    idle.i2cAddress = 3;
    idle.poller = PollerSettings{10, false};

    // The opposite case: connected, but with no property list and no parts, so only two lines
    // describe it.
    FeatureRecord bare;
    bare.connected = true;
    bare.uid = L"{F-3}";

    ProjectRecord project;
    project.uid = L"{P-1}";
    project.connected = true;
    project.properties = {{L"KeepAlive", L"true"}, {L"[nonpersist]Connected", L"1"}};
    // The order matters: the failure test reaches the idle feature as components[1].features[0].
    project.components = {{L"{C-PC}", {{L"DBObjectUID", L"{5B2764AF-0D4D-4D1E-8FEF-2769230A8823}"}}, {connector}},
                          {L"{C-CHIP}", {}, {idle, bare}}};
    return project;
}

} // namespace traytest
