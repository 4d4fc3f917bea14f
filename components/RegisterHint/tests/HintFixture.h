// The chip database of the help tests: a register with bit fields in the database order of
// their Ordinals 2, 0, 1, and one register per kind of "HelpTemplates" entry of its component.
#pragma once

#include <CKavrel7Pointers.h>

#include <string>

namespace hinttest {

// Supplies the chip database as XML text, along with the functions that install it, fetch one of
// its objects by uid and read a written file back. The text has to be installed before the first
// database is created; after that, tests reach objects through databaseObject. Objects refer to
// each other by uid: a register to its component and its bit fields, a component to its templates.
// A renamed uid therefore has to change in each object_ref and in the tests that ask for it.
inline constexpr const char* kChipDatabase = R"(<?xml version="1.0" encoding="utf-8"?>
<database uid="HintChips" version="1" file_version="2" ckavrel_version="7">
  <object uid="chipA"><property name="ObjectType">ElectronicComponent</property></object>
  <object uid="ctrl"><property name="ObjectType">Register</property><property name="Name">CTRL</property>
    <property name="Address">0x1234</property><property name="AccessMode">RW</property>
    <property name="Description">Main &lt;b&gt;control&lt;/b&gt; &amp; mode</property>
    <object_ref name="ParentElectronicComponent" uid="chipA"/>
    <collection name="Bitfields"><object_ref uid="mode"/><object_ref uid="enable"/><object_ref uid="level"/></collection>
  </object>
  <object uid="mode"><property name="ObjectType">Bitfield</property><property name="Name">MODE</property>
    <property name="Ordinal">2</property><property name="StartBit">0</property>
    <property name="Description">&lt;script&gt;alert(1)&lt;/script&gt;</property>
    <object_ref name="Register" uid="ctrl"/><object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="enable"><property name="ObjectType">Bitfield</property><property name="Name">ENABLE</property>
    <property name="Ordinal">0</property><property name="StartBit">4</property><property name="EndBit">7</property>
    <property name="Description">On</property>
    <object_ref name="Register" uid="ctrl"/><object_ref name="ParentElectronicComponent" uid="chipA"/></object>
  <object uid="level"><property name="ObjectType">Bitfield</property><property name="Name">LEVEL</property>
    <property name="Ordinal">1</property><property name="EndBit">7</property>
    <object_ref name="Register" uid="ctrl"/></object>
  <object uid="orphan"><property name="ObjectType">Bitfield</property><property name="Name">ORPHAN</property></object>

  <object uid="status"><property name="ObjectType">Register</property><property name="Name">STATUS</property>
    <collection name="Bitfields"><object_ref uid="busy"/><object_ref uid="odd"/></collection></object>
  <object uid="busy"><property name="ObjectType">Bitfield</property><property name="Name">BUSY</property>
    <property name="Ordinal">3.0</property></object>
  <object uid="odd"><property name="ObjectType">Bitfield</property><property name="Name">ODD</property>
    <property name="Ordinal">1</property></object>
  <object uid="broken"><property name="ObjectType">Register</property><property name="Name">BROKEN</property>
    <collection name="Bitfields"><object_ref uid="nan"/></collection></object>
  <object uid="nan"><property name="ObjectType">Bitfield</property><property name="Name">NAN</property>
    <property name="Ordinal">three</property></object>
  <object uid="block"><property name="ObjectType">RegisterBlock</property><property name="Name">BLOCK</property></object>

  <object uid="t-default"><property name="TargetObjectType">Register</property><property name="GenerationMethod">Default</property></object>
  <object uid="t-empty"><property name="TargetObjectType">Register</property><property name="GenerationMethod"></property></object>
  <object uid="t-missing"><property name="TargetObjectType">Register</property></object>
  <object uid="t-lower"><property name="TargetObjectType">Register</property><property name="GenerationMethod">default</property></object>
  <object uid="t-custom"><property name="TargetObjectType">Register</property><property name="GenerationMethod">Script</property></object>
  <object uid="t-other-case"><property name="TargetObjectType">register</property><property name="GenerationMethod">Script</property></object>
  <object uid="t-no-bitfields"><property name="TargetObjectType">Bitfield</property><property name="GenerationMethod">None</property></object>
)"
R"(
  <object uid="chip-default"><property name="ObjectType">ElectronicComponent</property>
    <collection name="HelpTemplates"><object_ref uid="t-other-case"/><object_ref uid="t-default"/><object_ref uid="t-custom"/></collection></object>
  <object uid="chip-empty"><property name="ObjectType">ElectronicComponent</property>
    <collection name="HelpTemplates"><object_ref uid="t-empty"/></collection></object>
  <object uid="chip-missing"><property name="ObjectType">ElectronicComponent</property>
    <collection name="HelpTemplates"><object_ref uid="t-missing"/></collection></object>
  <object uid="chip-lower"><property name="ObjectType">ElectronicComponent</property>
    <collection name="HelpTemplates"><object_ref uid="t-lower"/></collection></object>
  <object uid="chip-custom"><property name="ObjectType">ElectronicComponent</property>
    <collection name="HelpTemplates"><object_ref uid="t-custom"/><object_ref uid="t-no-bitfields"/></collection></object>
  <object uid="chip-no-bitfields"><property name="ObjectType">ElectronicComponent</property>
    <collection name="HelpTemplates"><object_ref uid="t-no-bitfields"/></collection></object>
  <object uid="r-default"><property name="ObjectType">Register</property><property name="Name">R</property><object_ref name="ParentElectronicComponent" uid="chip-default"/></object>
  <object uid="r-empty"><property name="ObjectType">Register</property><property name="Name">R</property><object_ref name="ParentElectronicComponent" uid="chip-empty"/></object>
  <object uid="r-missing"><property name="ObjectType">Register</property><property name="Name">R</property><object_ref name="ParentElectronicComponent" uid="chip-missing"/></object>
  <object uid="r-lower"><property name="ObjectType">Register</property><property name="Name">R</property><object_ref name="ParentElectronicComponent" uid="chip-lower"/></object>
  <object uid="r-custom"><property name="ObjectType">Register</property><property name="Name">R</property><object_ref name="ParentElectronicComponent" uid="chip-custom"/></object>
  <object uid="r-plain"><property name="ObjectType">Register</property><property name="Name">R</property>
    <collection name="Bitfields"><object_ref uid="b-plain"/></collection><object_ref name="ParentElectronicComponent" uid="chip-no-bitfields"/></object>
  <object uid="b-plain"><property name="ObjectType">Bitfield</property><property name="Name">B</property>
    <object_ref name="Register" uid="r-plain"/><object_ref name="ParentElectronicComponent" uid="chip-no-bitfields"/></object>
</database>
)";

// Writes the database into a repository of a temp application data folder, and gives the
// process a temp folder of its own for pages; before the first database is created.
void installFolders();

// An object of the compiled fixture database.
IKV_DatabaseObjectPtr databaseObject(const wchar_t* uid);

// The whole content of a file.
std::string contentOf(const std::string& path);

} // namespace hinttest
