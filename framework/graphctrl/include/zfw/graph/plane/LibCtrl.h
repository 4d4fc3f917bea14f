#pragma once

#include "zfw/graph/GraphCtrlController.h"
#include "zfw/graph/plane/PlaneInterfaces.h"

namespace Zfw::Graph::PlaneCtrl {

// Ties a diagram control to a block-diagram document: answers the control from the document,
// passes the items' requests to the control and the client's to the document. It does not own
// the document.
class ZFW_GRAPHCTRL_API LibCtrl : public GraphCtrlControllerCmd, public ICtrlForDoc, public ICtrlForView {
public:
    LibCtrl() = default;
    ~LibCtrl() override;

    // ICtrlForDocView
    void refreshAll() override;
    void refreshChangedItem(EntryRef entry) override;
    CPoint getCursorPos_VC() override;
    // ICtrlForDoc
    void getEntrySelection(std::list<EntryRef>& entries) override;
    void getConnectionSelection(std::list<ConnectionRef>& connections) override;
    void removeUserEntry(EntryRef entry, bool redrawNow) override;
    void removeUserConnection(ConnectionRef connection, bool redrawNow) override;
    void enableMouseCapture(bool on, EntryRef entry, ConnectionRef connection, bool isEntry) override;
    void showTT(CPoint point, string text) override;
    void showTTfromCursorPos(long dx, long dy, string text) override;
    void hideTT() override;
    // ICtrlForView
    void setDocument(IDocForCtrl* document) override;
    void removeOnlySelectedEntry() override;
    void removeOnlySelectedConnection() override;
    void move(unsigned char*, CPoint) override {}
    void addNewEntry(CPoint point, long entryType) override;
    void addNewConnection(CPoint point) override;
    void bindSelectedPair() override;
    void setCurrentZoom(unsigned long zoom) override;
    unsigned long getCurrentZoom() override;

    // GraphCtrlController
    void onGetListOfTopEntries(std::list<EntryRef>*& entries) override;
    void onGetListOfDocsConnections(std::list<ConnectionRef>*& connections) override;
    void getConnectionsOfPoint(CPoint point, std::list<ConnectionRef>*& connections) override;
    bool isPointOnConnection(CPoint point) override;
    void onMouseBUp(ENUMButton button, UINT keyFlags, CPoint point) override;
    void onSelChanged() override {}
    // Moves the selected entries with the cursor until the button is up.
    void beginDrag(ENUMButton button) override;
    void onDrawToolTip(CDC* dc) override;

    IDocForCtrl* getDocument() const { return m_document; }

protected:
    CPoint cursorInClient();

    IDocForCtrl* m_document = nullptr;
    bool m_reserved = false;                  // for derived controllers
    ztk::auto_ptr<ztk::ref_obj> m_attachment; // for derived controllers
};

} // namespace Zfw::Graph::PlaneCtrl
