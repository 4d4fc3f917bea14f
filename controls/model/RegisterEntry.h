// The rows of the register grid's tree: groups at the top (RegisterEntryGroup), register rows
// inside them, bit-field rows inside a register, and information rows that only carry a text.
// A register row wraps one Register and keeps the state of its value: read at all, changed
// with the last result, in error, pending or cancelled. The register control's worker stores
// values through changeValue while the GUI thread reads and sets them: each flag changes on its
// own (atomically) and the register locks its values.
#pragma once

#include "ControlsApi.h"
#include "editors/RegisterEntryHandler.h"
#include "model/Register.h"

#include <ztk/auto_ptr.h>

#include <atomic>
#include <map>
#include <set>
#include <vector>

namespace KavrelCtrls {

enum RegisterEntryType : unsigned long {
    registerEntry = 1,       // register or bit-field row, RegisterEntry
    registerGroupEntry = 2,  // named group, RegisterEntryGroup
    registerBlockEntry = 3,  // register block loaded lazily from the database, RegisterEntryGroup
    registerInfoEntry = 4,   // information row, RegisterEntryInfo
};

class KAVRELCTRLS_API RegisterEntryBase : public ztk::ref_obj {
public:
    explicit RegisterEntryBase(RegisterEntryType type) : m_type(type) {}
    ~RegisterEntryBase() override;

    RegisterEntryType getEntryType() const { return m_type; }
    // Filtered out of the grid.
    bool hidden() const { return m_hidden; }
    void hidden(bool value) { m_hidden = value; }
    // Open in the grid.
    bool expanded() const { return m_expanded; }
    void expanded(bool value) { m_expanded = value; }

private:
    RegisterEntryType m_type;
    bool m_hidden = false;
    bool m_expanded = false;
};

class KAVRELCTRLS_API RegisterEntry : public RegisterEntryBase {
public:
    using Rows = std::vector<ztk::auto_ptr<RegisterEntry>>;
    using PropertyNames = std::set<ztk::string>;
    using PropertyMap = Register::PropertyMap;

    explicit RegisterEntry(ztk::auto_ptr<Register> reg);
    ~RegisterEntry() override;

    const ztk::auto_ptr<Register>& getRegister() const { return m_register; }

    // The value-state flags; the forms with a bool set or clear one flag and nothing else.
    bool valueInitialized() const { return flag(initializedBit); }
    bool valueChanged() const { return flag(changedBit); }
    bool valueError() const { return flag(errorBit); }
    // While set, the grid shows "EditValue" instead of "Value".
    bool valueOnDisconnected() const { return flag(onDisconnectedBit); }
    bool valuePending() const { return flag(pendingBit); }
    bool valueCancelled() const { return flag(cancelledBit); }
    void valueInitialized(bool value) { flag(initializedBit, value); }
    void valueChanged(bool value) { flag(changedBit, value); }
    void valueError(bool value) { flag(errorBit, value); }
    void valueOnDisconnected(bool value) { flag(onDisconnectedBit, value); }
    void valuePending(bool value) { flag(pendingBit, value); }
    void valueCancelled(bool value) { flag(cancelledBit, value); }

    ztk::auto_ptr<RegisterEntryHandler> getCellHandler() const { return m_cellHandler; }
    void setCellHandler(ztk::auto_ptr<RegisterEntryHandler> handler) { m_cellHandler = handler; }

    // Whether the register has bit fields; asks the database until the rows are built.
    // False on any failure.
    bool hasSubRegisters() const;
    // The bit-field rows in "Ordinal" order, built on the first call; a failure keeps what
    // was built and is not retried.
    const Rows& getSubRegisters();

    // Empties the set, then adds the register's property names, and with bit fields those of
    // every bit-field row's register.
    void getAllPropertyNames(PropertyNames& names, bool withBitfields);
    // Adds without emptying; names already present keep their values.
    void getAllPropertyNames(PropertyMap& properties, bool withBitfields);

    // Whether a valid, initialised "Value" equals the VARIANT; false on any failure.
    bool valueSame(const VARIANT& value) const;
    // Whether a valid, initialised "Value" differs from "SavedValue" (a saved text that is no
    // number counts as 0xFFFFFFFF); false without "SavedValue" or on any failure.
    bool valueDifferentFromSaved() const;
    // Stores a value result: the value read or written, or an empty VARIANT when the read gave
    // none.
    void changeValue(const VARIANT& value);

    // Bit numbers of the value-state flags.
    enum FlagBit : unsigned {
        initializedBit = 0,
        changedBit = 1,
        errorBit = 2,
        onDisconnectedBit = 3,
        pendingBit = 4,
        cancelledBit = 5,
    };
private:
    bool flag(FlagBit bit) const { return (m_flags.load() >> bit) & 1u; }
    void flag(FlagBit bit, bool value);
    void buildSubRegisters();

    ztk::auto_ptr<Register> m_register;
    std::atomic<unsigned long> m_flags{0};
    ztk::auto_ptr<RegisterEntryHandler> m_cellHandler;
    bool m_subRegistersBuilt = false;
    Rows m_subRegisters;
};

// A row that only carries a text for the grid.
class KAVRELCTRLS_API RegisterEntryInfo : public RegisterEntryBase {
public:
    explicit RegisterEntryInfo(const ztk::string& text);
    ~RegisterEntryInfo() override;

    const ztk::string& getText() const { return m_text; }

private:
    ztk::string m_text;
};

} // namespace KavrelCtrls
