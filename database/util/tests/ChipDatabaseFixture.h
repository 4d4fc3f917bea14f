// The chip database of the KavrelUtil tests: one repository of fixture XML, made the process's
// application data folder before any test runs (the process maps one database for its life).
#pragma once

#include <CKavrel7Pointers.h>

#include <string>
#include <vector>

namespace utiltest {

// Components "chipA" (features, in this order: connB, cache, connA) and "chipB" (no
// features), connectors "connA", "connB", "connC" in that record order, a cache feature, and
// the bus types "oneToOne" (1 master, 1 slave), "shared" (1 master, "many" slaves) and
// "multiMaster" (2 masters behaving like slaves, 2 slaves).
inline constexpr const char* kChipDatabase = R"(
    <object uid="chipA"><property name="ObjectType">ElectronicComponent</property>
      <collection name="Features">
        <object_ref uid="connB"/><object_ref uid="cache"/><object_ref uid="connA"/>
      </collection>
    </object>
    <object uid="chipB"><property name="ObjectType">ElectronicComponent</property></object>
    <object uid="connA"><property name="ObjectType">Connector</property></object>
    <object uid="connB"><property name="ObjectType">Connector</property></object>
    <object uid="connC"><property name="ObjectType">Connector</property></object>
    <object uid="cache"><property name="FeatureType">RegisterCache</property></object>
    <object uid="oneToOne"><property name="ObjectType">Bus</property>
      <property name="MasterCount">1</property><property name="SlaveCount">1</property></object>
    <object uid="shared"><property name="ObjectType">Bus</property>
      <property name="MasterCount">1</property><property name="SlaveCount">many</property></object>
    <object uid="multiMaster"><property name="ObjectType">Bus</property>
      <property name="MasterCount">2</property><property name="SlaveCount">2</property>
      <property name="MasterBehavesLikeSlave">true</property></object>)";

std::vector<std::wstring> uidsOf(const std::vector<IKV_DatabaseObjectPtr>& objects);

} // namespace utiltest
