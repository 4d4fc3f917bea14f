// The module's own command ids, bound by name while the module loads, so that every module
// requesting a name gets the same id. The register grid's ids come from the Controls library.
#pragma once

namespace RegisterDocument {

extern const unsigned int MID_REGISTER_IMPORT_DOCUMENT;
extern const unsigned int MID_REGISTER_EXPORT_DOCUMENT;

} // namespace RegisterDocument
