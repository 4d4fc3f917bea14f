// The PC component of a new project: a connector per plug-in device, a factory per known
// protocol, and the connector's Connect.
#include "PluginHostTestSupport.h"

#include "PcPluginFeatures.h"
#include "ServerPointers.h"
#include "project/PcElectronicComponent.h"
#include "project/ProjectTestSupport.h"

#include <kcl/VariantArray.h>

using namespace hosttest;

namespace {

// These texts go to the plug-in in protocol commands, and kI2c is later compared exactly with the
// protocol_UID property. Their mixed letter case therefore matters to the tests.
constexpr wchar_t kI2c[] = L"{CD6E7074-BD96-4f54-910F-503DB2CE336D}";
constexpr wchar_t kDdc[] = L"{D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA}";
constexpr wchar_t kMemory[] = L"{2F9F282B-71DB-4c9a-A68A-392267817A78}";
constexpr wchar_t kTcp[] = L"{596846D1-169C-4b7c-B1E8-FA523D4FD221}";

std::wstring property(IUnknown* object, const wchar_t* name)
{
    const IKV_PropertiesPtr properties(object);
    BSTR value = nullptr;
    if (!properties || FAILED(properties->GetProperty(_bstr_t(name), &value)))
        return L"<none>";
    // The false argument attaches the BSTR instead of copying it, so text owns it and frees it on
    // return.
    const _bstr_t text(value, false);
    // A null BSTR has length 0 and converts to a null pointer, from which a wstring must not be
    // built; the length test covers that case.
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

class PcComponentTest : public HostTest {
protected:
    // The hook is process-wide. It is set after m_repository is initialized, since members come
    // before the constructor body, but before a test can create a project.
    PcComponentTest() { CKavrel::setPcFeatureBuild(&CKavrel::buildPluginFeatures); }
    // Clearing the hook keeps this feature build out of other fixtures. It happens before the
    // HostTest destructor unloads the plug-ins.
    ~PcComponentTest() override { CKavrel::setPcFeatureBuild(nullptr); }

    // Takes the first component of the project as the PC, and gives null when the project has no
    // components.
    IKV_ElectronicComponentPtr pcOf(const IKV_ProjectPtr& project)
    {
        const std::vector<IKV_ElectronicComponentPtr> components = projecttest::componentsOf(project);
        return components.empty() ? nullptr : components[0];
    }

    std::vector<std::wstring> featureUids(const IKV_ElectronicComponentPtr& component)
    {
        SAFEARRAY* features = nullptr;
        EXPECT_EQ(component->GetFeatures(&features), S_OK);
        std::vector<std::wstring> uids;
        kcl::detail::VariantArrayReader reader(features);
        for (long i = 0; i < reader.count(); ++i)
            uids.push_back(property(V_DISPATCH(&reader.at(i)), L"UID"));
        // Destroying the array also clears its VARIANTs and so releases the features they hold.
        // The UIDs have been copied into strings by then.
        SafeArrayDestroy(features);
        return uids;
    }

    // A failed lookup marks the test as failed but does not stop it, and the returned pointer may
    // then be null.
    IKV_ElectronicComponentFeaturePtr feature(const IKV_ElectronicComponentPtr& component, const wchar_t* uid)
    {
        IKV_ElectronicComponentFeaturePtr found;
        EXPECT_EQ(component->GetFeature(_bstr_t(uid), &found), S_OK) << std::wstring(uid).size();
        return found;
    }

    // Tests that use plug-ins call load() first, so that the PC component can be built from a
    // filled plug-in list.
    IKV_ProjectPtr createProject()
    {
        IKV_ProjectPtr project;
        EXPECT_EQ(m_repository->CreateProject(&project), S_OK) << lastErrorText().size();
        return project;
    }

    IKV_ProjectRepositoryPtr m_repository = projecttest::localRepository();
};

// The fixture has emptied the plug-in list and nothing is loaded here, so the installed build hook
// has no device to make a feature for.
TEST_F(PcComponentTest, WithoutPluginsThePcComponentHasOnlyItsProperties)
{
    const IKV_ProjectPtr project = createProject();
    const IKV_ElectronicComponentPtr pc = pcOf(project);
    ASSERT_TRUE(pc);
    EXPECT_EQ(property(pc, L"Name"), L"PC");
    EXPECT_TRUE(featureUids(pc).empty());
}

// The numbers in the UIDs are positions in the plug-in's own lists. Device 0 has I2C at 0, Strange
// at 1, Memory at 2 and DDC at 3; Strange gets no factory but keeps its place, so DDC is still
// PRT3.
TEST_F(PcComponentTest, OneConnectorPerDeviceAndOneFactoryPerKnownProtocol)
{
    TestPlugin plugin(m_folder, L"p.ckvp");
    plugin.control(L"name PARALLEL_I2C_PLUGIN");
    plugin.control(L"device LPT1 {bus-1}");
    plugin.control(std::wstring(L"protocol I2C ") + kI2c);
    plugin.control(L"protocol Strange {00000000-0000-0000-0000-000000000000}");
    plugin.control(std::wstring(L"protocol Memory ") + kMemory);
    // Belongs to the protocol declared just before it, Memory, where Width is read back below.
    plugin.control(L"protocolProperty Width=8");
    plugin.control(std::wstring(L"protocol DDC ") + kDdc);
    // Later protocol commands belong to this device and count from 0 again, which makes TCP
    // DEV1-PRT0.
    plugin.control(L"device LPT2 {bus-2}");
    plugin.control(std::wstring(L"protocol TCP ") + kTcp);
    load({plugin.path()});
    const IKV_ProjectPtr project = createProject();
    const IKV_ElectronicComponentPtr pc = pcOf(project);
    // Features are grouped by device, the connector first and then its factories in protocol
    // order. Memory and DDC share the DDC-FACTORY pattern, so only the protocol number separates
    // their UIDs.
    EXPECT_EQ(featureUids(pc), (std::vector<std::wstring>{
                                   L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0",
                                   L"PARALLEL_I2C_PLUGIN-I2C-FACTORY-UID-DEV0-PRT0",
                                   L"PARALLEL_I2C_PLUGIN-DDC-FACTORY-UID-DEV0-PRT2",
                                   L"PARALLEL_I2C_PLUGIN-DDC-FACTORY-UID-DEV0-PRT3",
                                   L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-1",
                                   L"PARALLEL_I2C_PLUGIN-STREAM-FACTORY-UID-DEV1-PRT0",
                               }));
    const IKV_ElectronicComponentFeaturePtr connector = feature(pc, L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0");
    // Name and Bus repeat the two parts of the command "device LPT1 {bus-1}". BusId is a separate
    // property that Connect needs.
    EXPECT_EQ(property(connector, L"Name"), L"LPT1");
    EXPECT_EQ(property(connector, L"Bus"), L"{bus-1}");
    EXPECT_EQ(property(connector, L"ObjectType"), L"Connector");
    EXPECT_EQ(property(connector, L"IsMaster"), L"true");
    EXPECT_TRUE(IKV_ConnectorPtr(connector));
    VARIANT_BOOL flagged = VARIANT_FALSE;
    // The result of the call is not checked; flagged starts as false, so a call that leaves it
    // untouched fails the next expectation.
    IKV_PropertiesPtr(connector)->HasPropertyFlag(_bstr_t(L"BusId"), _bstr_t(L"pcconnector"), &flagged);
    EXPECT_EQ(flagged, VARIANT_TRUE);

    const IKV_ElectronicComponentFeaturePtr i2c = feature(pc, L"PARALLEL_I2C_PLUGIN-I2C-FACTORY-UID-DEV0-PRT0");
    EXPECT_TRUE(IKV_I2CFactory2Ptr(i2c));
    // Both properties hold the UID of the connector of the same device, which ties the factory to
    // LPT1 rather than LPT2.
    EXPECT_EQ(property(i2c, L"PhysicalConnector"), L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0");
    EXPECT_EQ(property(i2c, L"Dependency"), L"PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0");
    EXPECT_EQ(property(i2c, L"FeatureType"), L"I2COut");
    EXPECT_EQ(property(i2c, L"protocol_UID"), kI2c);
    const IKV_ElectronicComponentFeaturePtr memory = feature(pc, L"PARALLEL_I2C_PLUGIN-DDC-FACTORY-UID-DEV0-PRT2");
    // The UID says DDC for this one too, so the interface and the ObjectType show that protocol 2
    // became a memory factory.
    EXPECT_TRUE(IKV_MemoryAccessorFactory2Ptr(memory));
    EXPECT_EQ(property(memory, L"ObjectType"), L"MemOut");
    EXPECT_EQ(property(memory, L"Width"), L"8");
    VARIANT_BOOL required = VARIANT_FALSE;
    IKV_PropertiesPtr(memory)->HasPropertyFlag(_bstr_t(L"Width"), _bstr_t(L"connectrequired"), &required);
    EXPECT_EQ(required, VARIANT_TRUE);
    EXPECT_TRUE(IKV_DeviceIDPtr(feature(pc, L"PARALLEL_I2C_PLUGIN-STREAM-FACTORY-UID-DEV1-PRT0")));
}

// All three plug-ins are listed, yet just one connector results. NEWER adds no feature and no
// error line, BROKEN loses one device, and UNCOUNTABLE fails as a whole.
TEST_F(PcComponentTest, SkippedPluginsAndDevices)
{
    TestPlugin newer(m_folder, L"newer.ckvp"), broken(m_folder, L"broken.ckvp"), uncountable(m_folder, L"u.ckvp");
    newer.control(L"name NEWER");
    newer.control(L"version 201");
    newer.control(L"device D {bus}");
    broken.control(L"name BROKEN");
    broken.control(L"device D0 {bus}");
    broken.control(L"device D1 {bus}");
    // The trailing 0 limits the failure to device 0; device 1 can still be named.
    broken.control(L"fail KVP_GetDeviceName 0");
    uncountable.control(L"name UNCOUNTABLE");
    uncountable.control(L"fail KVP_GetNumberOfDevices");
    load({newer.path(), broken.path(), uncountable.path()});
    ASSERT_EQ(CKavrel::PluginProxy::getNumberOfPlugins(), 3);
    const IKV_ProjectPtr project = createProject();
    ASSERT_TRUE(project);
    // The surviving device keeps its own index, so its UID ends in 1 although it is the first
    // connector made.
    EXPECT_EQ(featureUids(pcOf(project)), std::vector<std::wstring>{L"BROKEN-CONNECTOR-UID-1"});
    EXPECT_EQ(logged(L"initialization error"),
              (std::vector<std::wstring>{
                  L"Plugin " + broken.path() + L" initialization error: Error calling plugin function KVP_GetDeviceName: test failure 7",
                  L"Plugin " + uncountable.path() +
                      L" initialization error: Error calling plugin function KVP_GetNumberOfPorts: test failure 7"}));
    // A plug-in that added no features is still finalized on unload. The log can be read
    // afterwards because newer holds the DLL loaded.
    CKavrel::PluginProxy::unloadAll();
    EXPECT_NE(newer.takeLog().find(L"Finalize"), std::wstring::npos);
}

// Device properties are numbered in the order of these commands: Baud Rate is 0, Model is 1 and
// Parity is 2. The [readonly] mark is not part of the name, so the property is read as Model.
TEST_F(PcComponentTest, ConnectorConnectWritesTheReportedDeviceProperties)
{
    TestPlugin plugin(m_folder, L"p.ckvp");
    plugin.control(L"name SERIAL_PLUGIN");
    plugin.control(L"device COM1 {bus}");
    plugin.control(L"deviceProperty Baud Rate=9600");
    plugin.control(L"deviceProperty [readonly]Model=X1");
    plugin.control(L"deviceProperty Parity=none");
    load({plugin.path()});
    const IKV_ProjectPtr project = createProject();
    const IKV_ElectronicComponentFeaturePtr connector = feature(pcOf(project), L"SERIAL_PLUGIN-CONNECTOR-UID-0");
    EXPECT_EQ(property(connector, L"Baud Rate"), L"9600");
    EXPECT_EQ(property(connector, L"Model"), L"X1");
    // Connect refuses to work without a BusId. The error text has to be read right after it,
    // because reading takes the information away.
    EXPECT_EQ(connector->Connect(), static_cast<HRESULT>(0x80045F31));
    EXPECT_EQ(lastErrorText(), L"Cannot connect: BusId not set");
    // Discards the calls logged so far, so that the later search sees just those made from here
    // on.
    plugin.takeLog();
    const IKV_PropertiesPtr properties(connector);
    ASSERT_EQ(properties->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-7")), S_OK);
    ASSERT_EQ(properties->SetProperty(_bstr_t(L"Parity"), _bstr_t(L"even")), S_OK);
    // Comes after the properties are set and before Connect, so that the connector works with the
    // new values.
    ASSERT_EQ(connector->LoadFromProperties(), S_OK);
    ASSERT_EQ(connector->Connect(), S_OK);
    EXPECT_EQ(property(connector, L"Connected"), L"true");
    // In the order of the connector's properties.
    const std::wstring written = plugin.takeLog();
    // A logged line holds the device, the property index and the value. The unchanged 9600 is
    // written as well as the changed Parity, while the read-only Model at index 1 is left out.
    EXPECT_NE(written.find(L"SetDeviceProperty 0 0 9600\n"), std::wstring::npos);
    EXPECT_NE(written.find(L"SetDeviceProperty 0 2 even\n"), std::wstring::npos);
    EXPECT_EQ(written.find(L"SetDeviceProperty 0 1"), std::wstring::npos);
    ASSERT_EQ(connector->Disconnect(), S_OK);
    EXPECT_EQ(property(connector, L"Connected"), L"false");
}

TEST_F(PcComponentTest, ALoadedProjectsPcConnectorTakesItsSavedSettings)
{
    TestPlugin plugin(m_folder, L"p.ckvp");
    plugin.control(L"name SERIAL_PLUGIN");
    plugin.control(L"device COM1 {bus}");
    plugin.control(L"deviceProperty Parity=none");
    load({plugin.path()});
    const IKV_ProjectPtr project = createProject();
    {
        // The inner block releases this pointer before the project is saved.
        const IKV_PropertiesPtr connector(feature(pcOf(project), L"SERIAL_PLUGIN-CONNECTOR-UID-0"));
        ASSERT_EQ(connector->SetProperty(_bstr_t(L"BusId"), _bstr_t(L"bus-1")), S_OK);
        ASSERT_EQ(connector->SetProperty(_bstr_t(L"Parity"), _bstr_t(L"odd")), S_OK);
    }
    // Save fills two arrays that the caller owns. LoadProject needs both, so they are destroyed
    // after it.
    SAFEARRAY* content = nullptr;
    SAFEARRAY* user = nullptr;
    ASSERT_EQ(project->Save(&content, &user), S_OK) << lastErrorText().size();
    IKV_ProjectPtr loaded;
    ASSERT_EQ(m_repository->LoadProject(content, user, &loaded), S_OK) << std::string(lastErrorText().begin(), lastErrorText().end());
    SafeArrayDestroy(content);
    SafeArrayDestroy(user);
    // Comes from the loaded project, not from the one still held above. Parity must be the saved
    // odd, not the plug-in's own none.
    const IKV_ElectronicComponentFeaturePtr connector = feature(pcOf(loaded), L"SERIAL_PLUGIN-CONNECTOR-UID-0");
    EXPECT_EQ(property(connector, L"BusId"), L"bus-1");
    EXPECT_EQ(property(connector, L"Parity"), L"odd");
    ASSERT_EQ(connector->LoadFromProperties(), S_OK);
    plugin.takeLog();
    ASSERT_EQ(connector->Connect(), S_OK);
    // The whole log is compared: one device property gives exactly one write, with the saved
    // value.
    EXPECT_EQ(plugin.takeLog(), L"SetDeviceProperty 0 0 odd\n");
}

} // namespace
