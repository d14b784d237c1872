// File-dialog filters: the scripts' form "description|pattern|description|
// pattern", patterns separated by ";", and Qt's name filters
// "description (pattern pattern)". Converted both ways.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace velloc {

// "Text|*.txt;*.log|All|*.*" -> {"Text (*.txt *.log)", "All (*.*)"}. A
// description without its pattern gets "*".
QStringList QtNameFilters(const QString& windowsFilter);
// One Qt name filter back in the scripts' form: "Text (*.txt *.log)" ->
// "Text|*.txt;*.log".
QString WindowsFilterOf(const QString& qtNameFilter);

// savedialog's default extension: the extension of the second item of the
// filter split at "|" and blanks (a double-quoted text is one item). False
// when the filter has fewer than two items.
bool SaveDialogDefaultExtension(const std::string& filter, std::string& extension);

} // namespace velloc
