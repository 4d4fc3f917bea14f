// The plug-in host of a program that serves the object model: its plug-ins are loaded while it
// runs and every project's PC component offers their connectors and factories.
#pragma once

namespace CKavrel {

// Loads the plug-ins of the program's folder and sets the PC component's feature build.
void startPluginHost() noexcept;
// Finalizes and unloads them; projects made afterwards get no plug-in features.
void stopPluginHost() noexcept;

} // namespace CKavrel
