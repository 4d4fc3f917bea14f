// What the Info and About dialogs read of the object model, as a reader that the object model
// fills: each call may fail with an exception (a failing COM call), and a part that an object
// lacks (an interface the feature does not offer) reads as nothing.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CKavrel::info {

// (name as stored, flags included; value) pairs, both already turned into text.
using PropertyList = std::vector<std::pair<std::wstring, std::wstring>>;

struct DdcSettings {
    long frequency = 0;
    long i2cAddress = 0;
};

struct SerialSettings {
    long baudRate = 0;
    long stopBits = 0;
    long parity = 0;
    long dataBits = 0;
    std::wstring portName;
};

struct PollerSettings {
    long pollingTime = 0;
    bool pollingEnabled = false;
};

struct MemoryRange {
    long startMemory = 0;
    long endMemory = 0;
};

class FeatureView {
public:
    virtual ~FeatureView() = default;
    virtual bool isConnected() = 0;
    virtual std::wstring uid() = 0;
    virtual std::optional<PropertyList> properties() = 0;
    virtual std::optional<long> i2cAddress() = 0;
    virtual std::optional<std::wstring> connectorBusId() = 0;
    virtual std::optional<DdcSettings> ddcSettings() = 0;
    virtual std::optional<SerialSettings> serialSettings() = 0;
    virtual std::optional<PollerSettings> poller() = 0;
    virtual std::optional<MemoryRange> memoryAccessor() = 0;
};

class ComponentView {
public:
    virtual ~ComponentView() = default;
    virtual std::wstring instanceId() = 0;
    virtual PropertyList properties() = 0;
    virtual std::vector<std::unique_ptr<FeatureView>> features() = 0;
};

class ProjectView {
public:
    virtual ~ProjectView() = default;
    virtual std::wstring instanceUid() = 0;
    virtual bool isConnected() = 0;
    virtual PropertyList properties() = 0;
    // The components that an empty filter finds.
    virtual std::vector<std::unique_ptr<ComponentView>> components() = 0;
};

// Every project of the server.
class ObjectModelView {
public:
    virtual ~ObjectModelView() = default;
    virtual std::vector<std::unique_ptr<ProjectView>> projects() = 0;
};

// How the dialogs reach the object model; each may throw.
struct ObjectModelSources {
    // The application object's version.
    std::function<LONG()> serverVersion;
    // A reader over the projects of the server.
    std::function<std::unique_ptr<ObjectModelView>()> objectModel;
};

} // namespace CKavrel::info
