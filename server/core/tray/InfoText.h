// The Info dialog's text: every project of the server with its electronic components,
// features and properties, lines ended by "\r\n".
#pragma once

#include "ObjectModelView.h"

#include <string>

namespace CKavrel::info {

// A failure while the object model is read ends the text with the line
// "Cannot read the object model: <reason>" after what was read until then.
std::wstring infoText(ObjectModelView& model);
// The text of a reader that cannot be made: the failure line alone.
std::wstring infoText(const std::function<std::unique_ptr<ObjectModelView>()>& source);

// The text of one project, as the Info dialog shows it.
std::wstring projectText(ProjectView& project);

// One properties block: the count, then one line per property with its flags apart.
std::wstring propertiesText(const PropertyList& properties);

} // namespace CKavrel::info
