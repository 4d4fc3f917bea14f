// The fixture chip's registers in the chip database: three register blocks of the chip, each
// register filed under its block's name as its "Category" and naming the chip as its
// "ParentElectronicComponent", at addresses of the simulated chip's byte-addressed register file
// (a 16-bit register reads its byte and the next, an 8-bit one the low byte of that word).
#pragma once

#include <string>
#include <vector>

namespace appkavreltest {

struct FixtureBitfield {
    const char* uid;
    const char* name;
    int startBit;
    int endBit;
};

struct FixtureRegister {
    const char* uid;
    const char* name;
    unsigned address;
    int bitSize;
    // The register block, also the register's category.
    const char* block;
    std::vector<FixtureBitfield> bitfields;
};

// The chip's register accessor feature, as a paste names it ("Accessor_UID").
inline constexpr const char* kRegisterAccessorUid = "kvsim-accessor";

// Block by block, in the order of the chip's "Registers" collection.
const std::vector<FixtureRegister>& fixtureRegisters();
// The register named so; throws std::out_of_range for another name.
const FixtureRegister& fixtureRegister(const std::string& name);
// The block names in order.
std::vector<std::string> fixtureBlocks();

// The chip database's objects of the registers: the blocks (their "Parent" the chip object
// `chipUid`), the registers and their bit fields.
std::string fixtureRegisterObjects(const std::string& chipUid);
// The chip's "Registers" collection.
std::string fixtureRegisterCollection();

} // namespace appkavreltest
