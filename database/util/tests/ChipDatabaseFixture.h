// The chip database of the KavrelUtil tests: one repository of fixture XML, made the process's
// application data folder before any test runs (the process maps one database for its life).
#pragma once

#include <CKavrel7Pointers.h>

#include <string>
#include <vector>

namespace utiltest {

// Components "chipA" (features, in this order: connB, cache, connA) and "chipB" (no
// features), connectors "connA", "connB", "connC" in that record order, and a cache feature.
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
    <object uid="cache"><property name="FeatureType">RegisterCache</property></object>)";

std::vector<std::wstring> uidsOf(const std::vector<IKV_DatabaseObjectPtr>& objects);

} // namespace utiltest
