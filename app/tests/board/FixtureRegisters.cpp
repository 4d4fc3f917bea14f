/*
 * Turns one static table of registers into the XML pieces that writeChipDatabase puts into the
 * chip database. fixtureRegisterCollection gives the chip's references to the registers, and
 * fixtureRegisterObjects gives the blocks, registers and bit fields behind them. The uids tie
 * these pieces together, so both must come from the same table. Tests can read the table through
 * fixtureRegisters and fixtureRegister and compare with what the program shows.
 */
#include "FixtureRegisters.h"

#include <cstdio>
#include <stdexcept>

namespace appkavreltest {
namespace {

// CTRL's description carries markup, escaped for the XML, that a help page must show as text.
std::string descriptionOf(const FixtureRegister& reg)
{
    if (std::string(reg.name) != "CTRL")
        return "";
    return "<property name=\"Description\">Main control, &lt;b&gt;bold&lt;/b&gt; &lt;script&gt;x()&lt;/script&gt;</property>";
}

// Writes without padding: 0x20 gives "0x20" and 0x1234 gives "0x1234".
std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Inserts name and value as they are, so a value with markup characters must be escaped
// beforehand, as in descriptionOf.
std::string property(const char* name, const std::string& value)
{
    return std::string("<property name=\"") + name + "\">" + value + "</property>";
}

// Gives the register's object followed by one object per bit field. The links run both ways: the
// register lists its fields by uid, and each field names the register.
std::string registerObject(const FixtureRegister& reg, const std::string& chipUid)
{
    std::string xml = std::string("  <object uid=\"") + reg.uid + "\">" + property("ObjectType", "Register") +
                      property("Name", reg.name) + property("Address", hex(reg.address)) +
                      property("BitSize", std::to_string(reg.bitSize)) + property("Category", reg.block) +
                      property("AccessMode", "RW") + descriptionOf(reg) +
                      "\n    <object_ref name=\"ParentElectronicComponent\" uid=\"" + chipUid + "\"/>";
    // A register without bit fields gets no Bitfields collection at all.
    if (!reg.bitfields.empty()) {
        xml += "<collection name=\"Bitfields\">";
        for (const FixtureBitfield& field : reg.bitfields)
            xml += std::string("<object_ref uid=\"") + field.uid + "\"/>";
        xml += "</collection>";
    }
    xml += "</object>\n";
    int ordinal = 0;
    // Ordinals count from 0 in table order within one register: for CTRL, ENABLE gets 0 and MODE
    // gets 1.
    for (const FixtureBitfield& field : reg.bitfields)
        xml += std::string("  <object uid=\"") + field.uid + "\">" + property("ObjectType", "Bitfield") +
               property("Name", field.name) + property("StartBit", std::to_string(field.startBit)) +
               property("EndBit", std::to_string(field.endBit)) + property("Ordinal", std::to_string(ordinal++)) +
               "<object_ref name=\"Register\" uid=\"" + reg.uid + "\"/></object>\n";
    return xml;
}

// Derived from the block's name, so names must be unique and fit into an XML attribute: "Control"
// gives "kvsim-block-Control".
std::string blockUid(const std::string& block)
{
    return "kvsim-block-" + block;
}

} // namespace

const std::vector<FixtureRegister>& fixtureRegisters()
{
    // Rows of one block must stay together, because fixtureBlocks compares neighbours only. Bit
    // ranges include both ends: MODE, 4 to 7, is four bits wide. The 16-bit registers lie at least
    // two addresses apart so that they do not share bytes. The table lives until the process ends,
    // so references to its rows stay valid.
    static const std::vector<FixtureRegister> registers{
        {"kvsim-ctrl", "CTRL", 0x1234, 16, "Control", {{"kvsim-ctrl-enable", "ENABLE", 0, 0}, {"kvsim-mode", "MODE", 4, 7}}},
        {"kvsim-config", "CONFIG", 0x1236, 16, "Control", {{"kvsim-config-gain", "GAIN", 8, 11}}},
        {"kvsim-clock", "CLOCK", 0x1238, 16, "Control", {}},
        {"kvsim-reset", "RESET", 0x123A, 8, "Control", {}},
        {"kvsim-status", "STATUS", 0x20, 8, "Status", {{"kvsim-status-ready", "READY", 0, 0}, {"kvsim-status-fault", "FAULT", 1, 1}}},
        {"kvsim-irq-flags", "IRQ_FLAGS", 0x22, 16, "Status", {}},
        {"kvsim-irq-mask", "IRQ_MASK", 0x24, 16, "Status", {}},
        {"kvsim-version", "VERSION", 0x26, 16, "Status", {}},
        {"kvsim-h-total", "H_TOTAL", 0x100, 16, "Timing", {}},
        {"kvsim-h-active", "H_ACTIVE", 0x102, 16, "Timing", {}},
        {"kvsim-v-total", "V_TOTAL", 0x104, 16, "Timing", {}},
        {"kvsim-v-active", "V_ACTIVE", 0x106, 16, "Timing", {}},
        {"kvsim-h-sync", "H_SYNC", 0x108, 16, "Timing", {{"kvsim-h-sync-start", "START", 0, 7}, {"kvsim-h-sync-width", "WIDTH", 8, 15}}},
    };
    return registers;
}

const FixtureRegister& fixtureRegister(const std::string& name)
{
    // The name must match exactly, including case.
    for (const FixtureRegister& reg : fixtureRegisters())
        if (name == reg.name)
            return reg;
    throw std::out_of_range("no fixture register " + name);
}

std::vector<std::string> fixtureBlocks()
{
    std::vector<std::string> blocks;
    // Adds a name when it differs from the last one added. The 13 rows give Control, Status and
    // Timing; a block split in two would appear twice.
    for (const FixtureRegister& reg : fixtureRegisters())
        if (blocks.empty() || blocks.back() != reg.block)
            blocks.push_back(reg.block);
    return blocks;
}

// Writes all blocks first, then all registers. A block refers to its registers by uid, before
// their objects appear in the text.
std::string fixtureRegisterObjects(const std::string& chipUid)
{
    std::string xml;
    for (const std::string& block : fixtureBlocks()) {
        xml += "  <object uid=\"" + blockUid(block) + "\">" + property("ObjectType", "RegisterBlock") +
               property("Name", block) + property("Parent", chipUid) + "\n    <collection name=\"Registers\">";
        for (const FixtureRegister& reg : fixtureRegisters())
            if (block == reg.block)
                xml += std::string("<object_ref uid=\"") + reg.uid + "\"/>";
        xml += "</collection></object>\n";
    }
    for (const FixtureRegister& reg : fixtureRegisters())
        xml += registerObject(reg, chipUid);
    return xml;
}

std::string fixtureRegisterCollection()
{
    std::string xml = "<collection name=\"Registers\">";
    // Lists the registers in table order, the same for the chip as within each block.
    for (const FixtureRegister& reg : fixtureRegisters())
        xml += std::string("<object_ref uid=\"") + reg.uid + "\"/>";
    return xml + "</collection>";
}

} // namespace appkavreltest
