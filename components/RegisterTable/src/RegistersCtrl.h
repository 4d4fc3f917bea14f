// The register grid of a listing worksheet: every register that the chip database defines for
// one electronic component, read-only and grouped by category, its column layout kept in the
// component's "RegisterSettings", the dump titled after the component, the help bar following
// the one register selected, and the pending-value mark following the application settings.
#pragma once

#include "ColumnLayout.h"

#include "FrameCommon/Event.h"
#include "grid/RegistersCtrl.h"

#include <CKavrel7Pointers.h>

namespace RegisterTable {

class RegistersCtrl : public KavrelCtrls::RegistersCtrl, public FrameCommon::IEventHandler {
public:
    // The listing of the component's registers (an empty one, without columns, when the
    // settings object cannot be made).
    explicit RegistersCtrl(IKV_ElectronicComponentPtr component);
    // The control of a listing opened from a selection: the view gives it its collection and
    // headers; it never stores the column layout.
    RegistersCtrl(IKV_ElectronicComponentPtr component, bool isForGroupDialog);
    ~RegistersCtrl() override;

    IKV_ElectronicComponentPtr getComponent() const;
    bool isInlineEditorActive() override { return KavrelCtrls::RegistersCtrl::isInlineEditorActive(); }

    // Host hooks.
    void markModified(bool) override {}
    int nextColumnId() override { return static_cast<int>(m_nextEntryId++); }
    void getProject(IKV_Project** project) override;
    const Headers& getHeaders() const override { return m_headers; }
    Headers& getHeaders() override { return m_headers; }
    const KavrelCtrls::RegisterEntryCollection& getCollection() const override { return m_collection; }
    KavrelCtrls::RegisterEntryCollection& getCollection() override { return m_collection; }
    Components& getComponents() override { return m_components; }
    void mergeComponents(const Components& components) override;
    bool isHighlightDifference() override { return m_highlight; }
    void setHighlightDifference(bool highlight) override { m_highlight = highlight; }
    bool isEditable() override { return false; }
    // Opens the selected registers in a new worksheet.
    void showRegistersInCategory() override;

    void setColumnHeaders(const Headers& headers) { m_headers = headers; }
    void setRegisters(const KavrelCtrls::RegisterEntryCollection& collection) { m_collection = collection; }

    // The one selected register's help in the help bar, then the base's handling.
    void onSelChanged() override;
    // The dump titled "<Name>-<Revision> Registers".
    afx_msg void OnRegisterDump();
    afx_msg void OnUpdateRegisterDump(CCmdUI* command);
    // The dump title of the component.
    ztk::string dumpTitle() const;

    // Application settings changed (11): the pending-value mark follows "MarkPendingRegisters".
    void onEvent(ztk::auto_ptr<FrameCommon::Event> event) override;

    // The register groups of the component: a lazily loaded group per register block, or one
    // unnamed group of the chip's own registers that are not "Deprecated" "true".
    void loadRegisters(Groups& groups);
    void initHeaderSettings();
    void saveHeaderSettings(const IKV_SettingsPtr& settings);
    // Stores the column layout in the component's "RegisterSettings", keeping its other values.
    void saveAll();

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Steps shared by both constructors.
    void setUp(IKV_ElectronicComponentPtr component);
    void registerForEvents();

    Components m_components;
    Headers m_headers;
    KavrelCtrls::RegisterEntryCollection m_collection;
    unsigned long m_nextEntryId = 1;
    bool m_highlight = false;
    ztk::string m_sortKey;
    IKV_SettingsPtr m_settings;
    bool m_fromSelection = false;
    bool m_registered = false;
};

} // namespace RegisterTable
