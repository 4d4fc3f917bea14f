// The chip database of the register model's tests: register blocks of one chip (one register
// "Deprecated" "true", one "false"), a block without a name, a block without registers, and a
// register whose bit fields come in the database order of their Ordinals 10, 2, 1.
#pragma once

namespace ctltest {

// The tests look objects up by their uid, and each object_ref names an object declared at the top
// level. The Ordinals tell the two sorts apart: as text they run 1, 10, 2, as numbers 1, 2, 10.
// The bit fields of CTRL cover its 16 bits without gap or overlap: 0 to 3, 4 to 7 and 8 to 15. The
// block "Broken" lacks the Registers collection altogether, which differs from having an empty
// one, and the unnamed block leads to the placeholder name. The XML declaration must stay directly
// behind the opening parenthesis, because nothing may precede it in a document.
inline constexpr const char* kChipDatabase = R"(<?xml version="1.0" encoding="utf-8"?>
<database uid="ControlsChips" version="1" file_version="2" ckavrel_version="7">
  <object uid="block-timing"><property name="ObjectType">RegisterBlock</property>
    <property name="Name">Timing</property>
    <collection name="Registers">
      <object_ref uid="htotal"/><object_ref uid="old-sync"/><object_ref uid="vtotal"/>
    </collection>
  </object>
  <object uid="htotal"><property name="ObjectType">Register</property><property name="Name">HTOTAL</property>
    <property name="Address">0x10</property><property name="BitSize">16</property></object>
  <object uid="old-sync"><property name="ObjectType">Register</property><property name="Name">OLDSYNC</property>
    <property name="Address">0x12</property><property name="Deprecated">true</property></object>
  <object uid="vtotal"><property name="ObjectType">Register</property><property name="Name">VTOTAL</property>
    <property name="Address">0x14</property><property name="Deprecated">false</property></object>

  <object uid="block-scaler"><property name="ObjectType">RegisterBlock</property>
    <property name="Name">Scaler</property>
    <collection name="Registers"><object_ref uid="scale-h"/><object_ref uid="scale-v"/></collection>
  </object>
  <object uid="scale-h"><property name="ObjectType">Register</property><property name="Name">SCALE_H</property>
    <property name="Address">0x2</property></object>
  <object uid="scale-v"><property name="ObjectType">Register</property><property name="Name">SCALE_V</property>
    <property name="Address">0x20</property></object>

  <object uid="block-output"><property name="ObjectType">RegisterBlock</property>
    <property name="Name">Output</property>
    <collection name="Registers"><object_ref uid="ctrl"/></collection>
  </object>
  <object uid="ctrl"><property name="ObjectType">Register</property><property name="Name">CTRL</property>
    <property name="Address">0x1234</property><property name="BitSize">16</property>
    <collection name="Bitfields"><object_ref uid="f10"/><object_ref uid="f2"/><object_ref uid="f1"/></collection>
  </object>
  <object uid="f10"><property name="ObjectType">Bitfield</property><property name="Name">F10</property>
    <property name="Ordinal">10</property><property name="StartBit">8</property><property name="EndBit">15</property></object>
  <object uid="f2"><property name="ObjectType">Bitfield</property><property name="Name">F2</property>
    <property name="Ordinal">2</property><property name="StartBit">4</property><property name="EndBit">7</property></object>
  <object uid="f1"><property name="ObjectType">Bitfield</property><property name="Name">F1</property>
    <property name="Ordinal">1</property><property name="StartBit">0</property><property name="EndBit">3</property></object>

  <object uid="block-unnamed"><property name="ObjectType">RegisterBlock</property>
    <collection name="Registers"><object_ref uid="misc"/></collection>
  </object>
  <object uid="misc"><property name="ObjectType">Register</property><property name="Name">MISC</property>
    <property name="Address">0x1</property></object>

  <object uid="block-broken"><property name="ObjectType">RegisterBlock</property>
    <property name="Name">Broken</property>
  </object>
</database>
)";

} // namespace ctltest
