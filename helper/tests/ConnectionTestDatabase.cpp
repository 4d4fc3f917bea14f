// The chip database of the connection settings tests, made the process's application data
// folder before any test runs.
#include "VodTestSupport.h"

#include <cmn/testing/TempFolder.h>

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Three chips on the I2C bus: ChipA with registers, a connection property on its DDC feature
// and on its connector, and the simulator's id second in its list; ChipB without registers;
// ChipC whose connector cannot be made.
class ChipDatabase : public testing::Environment {
public:
    // GoogleTest calls this once for the whole run, ahead of the first test's own set-up. The
    // steps build on each other: the folder, then the file in it, then the variable that names the
    // place.
    void SetUp() override
    {
        auto* appData = new cmn::testing::TempFolder; // kept: the database stays mapped
        const std::string repository = appData->file("Repository");
        // The file below is written into this subfolder, so the subfolder has to exist first.
        CreateDirectoryA(repository.c_str(), nullptr);
        // The entries find each other by uid only, so a renamed uid has to be changed in each
        // reference to it. ChipA lists featA and connA as features, featA names connA in its
        // PhysicalConnector property, and connA refers to the bus object, as connB and connC do.
        // ChipC borrows regA from ChipA, so it does have a register, and only its connector's
        // CoClass sets it apart.
        vod::testing::writeFile(repository + "\\connections.xml", vod::testing::database("DbConnections", R"(
            <object uid="{92C92146-67EB-4c81-B594-5436D628B4D8}"><property name="ObjectType">Bus</property>
              <property name="Name">I2C</property>
              <property name="MasterCount">1</property><property name="SlaveCount">many</property></object>
            <object uid="chipA"><property name="ObjectType">ElectronicComponent</property>
              <property name="Name">ChipA</property>
              <property name="SupportedDeviceIDs">OTHER,KAVREL-SIM</property>
              <property name="[user,connectrequired]Mode">fast</property>
              <collection name="Features"><object_ref uid="featA"/><object_ref uid="connA"/></collection>
              <collection name="Registers"><object_ref uid="regA"/></collection>
            </object>
            <object uid="featA"><property name="CoClass">DDCIn</property><property name="Name">DdcA</property>
              <property name="PhysicalConnector">connA</property>
              <property name="[user,connectrequired]Speed">100000</property></object>
            <object uid="connA"><property name="ObjectType">Connector</property><property name="CoClass">Connector</property>
              <property name="FeatureType">Connector</property><property name="Name">I2C A</property>
              <property name="[user]BusId"></property>
              <property name="[user,connectrequired]Address">0x37</property>
              <object_ref name="Bus" uid="{92C92146-67EB-4c81-B594-5436D628B4D8}"/></object>
            <object uid="regA"><property name="ObjectType">Register</property><property name="Name">CTRL</property></object>
            <object uid="chipB"><property name="ObjectType">ElectronicComponent</property>
              <property name="Name">ChipB</property>
              <collection name="Features"><object_ref uid="connB"/></collection>
            </object>
            <object uid="connB"><property name="ObjectType">Connector</property><property name="CoClass">Connector</property>
              <property name="FeatureType">Connector</property><property name="Name">I2C B</property>
              <property name="[user]BusId"></property>
              <object_ref name="Bus" uid="{92C92146-67EB-4c81-B594-5436D628B4D8}"/></object>
            <object uid="chipC"><property name="ObjectType">ElectronicComponent</property>
              <property name="Name">ChipC</property>
              <collection name="Features"><object_ref uid="connC"/></collection>
              <collection name="Registers"><object_ref uid="regA"/></collection>
            </object>
            <object uid="connC"><property name="ObjectType">Connector</property><property name="CoClass">NoSuchConnector</property>
              <property name="FeatureType">Connector</property><property name="Name">I2C C</property>
              <property name="[user]BusId"></property>
              <object_ref name="Bus" uid="{92C92146-67EB-4c81-B594-5436D628B4D8}"/></object>
            )"));
        // Set last, when the file is complete. _putenv_s changes the process environment as well
        // as the C runtime's copy, so GetEnvironmentVariableA in the connection tests' fixture
        // reads the same folder.
        _putenv_s("KAVREL_APPDATA_FOLDER", appData->path().c_str());
    }
};

// The initialiser of this namespace-scope variable is what makes the registration happen, before
// main and so before the tests are run. GoogleTest owns the environment from here on and deletes
// it itself, so nothing else may delete it.
testing::Environment* const chipDatabase = testing::AddGlobalTestEnvironment(new ChipDatabase);

} // namespace
