// "Import Document...": an older register file converted into a CSV register document, which
// the user may open at once while a core project is there.
#pragma once

namespace RegisterDocument {

void importDocument();

} // namespace RegisterDocument
