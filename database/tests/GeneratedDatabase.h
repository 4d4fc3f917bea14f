// A deterministic chip database of any size: per chip one XML file with its component, a
// connector, a register block and registers with bit fields. Used by the benchmark and by the
// byte-identity test of the compiler.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

namespace vod::testing {

// Writes the XML text of one chip per call, built from the chip number and a DatabaseShape alone,
// so equal arguments give equal bytes. The name and uid helpers produce the keys that tie the
// objects together: the component refers to its block and connector, the block to its registers,
// and a register to its bit fields. References are written before the objects they name, so a
// reader has to accept uids it has not met yet.
struct DatabaseShape {
    // Not read by writeGeneratedChip, which handles a single chip; the loop over chips belongs to
    // the caller.
    int chips = 50;
    int registersPerChip = 4000;
    // Zero gives registers with an empty Bitfields collection; above 32 the integer width of a
    // field would become 0.
    int fieldsPerRegister = 4;
};

// Used for the block's reference and for the register object itself, so both always agree. Chip 2,
// register 5 gives "c2.r5"; the chip number keeps registers of different chips apart.
inline std::string generatedRegisterUid(int chip, int reg)
{
    return "c" + std::to_string(chip) + ".r" + std::to_string(reg);
}

inline std::string generatedChipName(int chip)
{
    return "Chip" + std::to_string(chip);
}

inline void writeGeneratedChip(const std::string& path, int chip, const DatabaseShape& shape)
{
    const auto hex = [](unsigned value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", value);
        return std::string(text);
    };
    const std::string name = generatedChipName(chip);
    // Binary mode keeps "\n" as one byte on Windows too, so the output does not depend on the
    // platform.
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<database uid=\"db." << name
        << "\" version=\"1.0\" file_version=\"3\" ckavrel_version=\"7.4\">\n";
    out << " <object uid=\"" << name << "\" index=\"" << name << "\">\n"
        << "  <property name=\"ObjectType\">ElectronicComponent</property>\n"
        << "  <property name=\"Name\">" << name << "</property>\n"
        << "  <property name=\"[readonly,caseinsensitive]Vendor\">Halvex</property>\n"
        << "  <object_ref name=\"RegisterBlock\" uid=\"" << name << ".block\"/>\n"
        << "  <collection name=\"Connectors\"><object_ref uid=\"" << name << ".ddc\"/></collection>\n"
        << " </object>\n";
    out << " <object uid=\"" << name << ".ddc\" index=\"" << name << "\">\n"
        << "  <property name=\"ObjectType\">Connector</property>\n"
        << "  <property name=\"Name\">DDC</property>\n </object>\n";
    out << " <object uid=\"" << name << ".block\" index=\"" << name << "\">\n"
        << "  <property name=\"ObjectType\">RegisterBlock</property>\n"
        << "  <collection name=\"Registers\">\n";
    // Listed in reverse so that the compiler has to sort them by address.
    for (int reg = shape.registersPerChip - 1; reg >= 0; --reg)
        out << "   <object_ref uid=\"" << generatedRegisterUid(chip, reg) << "\"/>\n";
    out << "  </collection>\n </object>\n";
    for (int reg = 0; reg < shape.registersPerChip; ++reg) {
        const std::string uid = generatedRegisterUid(chip, reg);
        // Registers lie four bytes apart from 0x1000, matching their size of 32 bits: register 3
        // gets 0x100C.
        out << " <object uid=\"" << uid << "\" index=\"" << name << "\">\n"
            << "  <property name=\"ObjectType\">Register</property>\n"
            << "  <property name=\"Name\">REG_" << reg << "</property>\n"
            << "  <property name=\"Address\">" << hex(0x1000 + 4 * reg) << "</property>\n"
            << "  <property name=\"Size\">32</property>\n"
            << "  <property name=\"[readonly]Access\">RW</property>\n"
            << "  <property name=\"Description\">Register " << reg << " of " << name << "</property>\n"
            << "  <collection name=\"Bitfields\">";
        for (int field = 0; field < shape.fieldsPerRegister; ++field)
            out << "<object_ref uid=\"" << uid << ".f" << field << "\"/>";
        out << "</collection>\n </object>\n";
        for (int field = 0; field < shape.fieldsPerRegister; ++field) {
            // With 4 fields the width is 8 and the offsets are 0, 8, 16 and 24. With 5 the
            // division rounds down to 6, leaving bits 30 and 31 uncovered.
            const int width = 32 / shape.fieldsPerRegister;
            out << " <object uid=\"" << uid << ".f" << field << "\" index=\"" << name << "\">"
                << "<property name=\"ObjectType\">Bitfield</property>"
                << "<property name=\"Name\">F" << field << "</property>"
                << "<property name=\"Offset\">" << field * width << "</property>"
                << "<property name=\"Width\">" << width << "</property>"
                << "<property name=\"Description\">Field " << field << " of REG_" << reg
                << "</property></object>\n";
        }
    }
    out << "</database>\n";
}

} // namespace vod::testing
