// Protocol and bus-type identifiers: GUID texts the host compares character for character.
#pragma once

namespace kvp::protocol_type {
// Constant texts name protocols and buses in two namespaces, so one short name such as i2c can
// carry a different text in each. Letter case is part of the value. These are pointers, so ==
// compares addresses; compare the characters instead.
inline constexpr const wchar_t* ddc = L"{D2EEAEDD-7160-45cb-8F5C-1AD1CB5914EA}";
inline constexpr const wchar_t* i2c = L"{CD6E7074-BD96-4f54-910F-503DB2CE336D}";
inline constexpr const wchar_t* memory = L"{2F9F282B-71DB-4c9a-A68A-392267817A78}";
inline constexpr const wchar_t* serial = L"{897090AA-EC81-4b50-B296-5F87648001CD}";
inline constexpr const wchar_t* tcp = L"{596846D1-169C-4b7c-B1E8-FA523D4FD221}";
} // namespace kvp::protocol_type

namespace kvp::bus_type {
inline constexpr const wchar_t* i2c = L"{92C92146-67EB-4c81-B594-5436D628B4D8}";
inline constexpr const wchar_t* displayPortAux = L"{58A3AACE-E745-487D-BDA2-54D4D735475B}";
inline constexpr const wchar_t* serial = L"{29E761E2-9E92-4c38-8C7D-162B30995CC6}";
inline constexpr const wchar_t* tcp = L"{0C7CC187-74D3-40ac-977E-3551A708C6FB}";
} // namespace kvp::bus_type
