#pragma once

#include "Zfw/Document.h"
#include "Zfw/Mfc/ZfwMfcExport.h"

namespace Zfw {
namespace Mfc {

class Document;
class Worksheet;

// A view of a framework document bound to the worksheet that shows it.
class ZFWMFC_API DocumentView : public Zfw::DocumentView {
public:
    // worksheet may be null; it is not owned.
    DocumentView(Document& document, Worksheet* worksheet);
    ~DocumentView() override;

    Worksheet* getWorksheet() const { return worksheet; }

private:
    Worksheet* worksheet;
};

} // namespace Mfc
} // namespace Zfw
