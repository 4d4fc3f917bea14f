// The converter tests' chip database (fixture XML made the process's repository before any
// test runs) and their helpers: files in a temp folder, entries by UID, the text of a failure.
#pragma once

#include "RegisterSheet/DocumentConverter.h"

#include <ErrorInfoHook.h>
#include <cmn/testing/TempFolder.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace convtest {

// chipA's registers in collection order: CTRL at "0x1A" (16 bits; bit fields MODE 4-7,
// ENABLE 3, "LOW BYTE" 0-7), SHADOW at "26" (hidden by CTRL), STATUS at "0x1F" (8 bits),
// ALIAS at "31" (hidden by STATUS), "DATA HI" at "0x40" (no bit fields), WORD at "word" and
// an unnamed one at 0x50 (both left out of the lookup). chipB: OTHER at "0x1A".
inline constexpr const char* kChipDatabase = R"(
  <object uid="chipA"><property name="ObjectType">ElectronicComponent</property>
    <collection name="Registers">
      <object_ref uid="rCtrl"/><object_ref uid="rShadow"/><object_ref uid="rStatus"/><object_ref uid="rAlias"/>
      <object_ref uid="rData"/><object_ref uid="rWord"/><object_ref uid="rNoName"/>
    </collection></object>
  <object uid="chipB"><property name="ObjectType">ElectronicComponent</property>
    <collection name="Registers"><object_ref uid="rOther"/></collection></object>
  <object uid="rCtrl"><property name="ObjectType">Register</property><property name="Name">CTRL</property>
    <property name="Address">0x1A</property><property name="BitSize">16</property>
    <object_ref name="ParentElectronicComponent" uid="chipA"/>
    <collection name="Bitfields"><object_ref uid="bMode"/><object_ref uid="bEnable"/><object_ref uid="bLow"/></collection>
  </object>
  <object uid="bMode"><property name="ObjectType">Bitfield</property><property name="Name">MODE</property>
    <property name="StartBit">4</property><property name="EndBit">7</property><object_ref name="Register" uid="rCtrl"/>
    <object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="bEnable"><property name="ObjectType">Bitfield</property><property name="Name">ENABLE</property>
    <property name="StartBit">3</property><property name="EndBit">3</property><object_ref name="Register" uid="rCtrl"/>
    <object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="bLow"><property name="ObjectType">Bitfield</property><property name="Name">LOW BYTE</property>
    <property name="StartBit">0</property><property name="EndBit">7</property><object_ref name="Register" uid="rCtrl"/>
    <object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="rShadow"><property name="ObjectType">Register</property><property name="Name">SHADOW</property>
    <property name="Address">26</property><property name="BitSize">16</property>
    <object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="rStatus"><property name="ObjectType">Register</property><property name="Name">STATUS</property>
    <property name="Address">0x1F</property><property name="BitSize">8</property>
    <object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="rAlias"><property name="ObjectType">Register</property><property name="Name">ALIAS</property>
    <property name="Address">31</property><property name="BitSize">8</property>
    <object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="rData"><property name="ObjectType">Register</property><property name="Name">DATA HI</property>
    <property name="Address">0x40</property><property name="BitSize">8</property>
    <object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="rWord"><property name="ObjectType">Register</property><property name="Name">WORD</property>
    <property name="Address">word</property><object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="rNoName"><property name="ObjectType">Register</property><property name="Address">0x50</property>
    <object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="rOther"><property name="ObjectType">Register</property><property name="Name">OTHER</property>
    <property name="Address">0x1A</property><property name="BitSize">8</property>
    <object_ref name="ParentElectronicComponent" uid="chipB"/></object>)";

using RegisterSheet::DocumentConverter;
using Entries = DocumentConverter::EntryList;

// COM for the test's thread and a temp folder for its files.
class ConverterTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(m_com.result()); }

    std::string file(const std::string& name) const { return m_folder.file(name); }
    // Writes the bytes as they are and returns the path.
    std::string writeFile(const std::string& name, const std::string& bytes) const;

    comsupp::ScopedComInit m_com;
    cmn::testing::TempFolder m_folder;
};

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

IKV_DatabaseObjectPtr object(const wchar_t* uid);
DocumentConverter::EntryPtr entry(const wchar_t* uid, const std::string& value = "");
// Each entry as "<uid>=<value>".
std::vector<std::string> described(const Entries& entries);

// The text of the std::exception or _com_error (its description) that the call raised.
std::string errorOf(const std::function<void()>& call);

} // namespace convtest
