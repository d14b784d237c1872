/*
 * Converts file-dialog filters between the scripts' bar-separated form and Qt's name filters, in
 * the two opposite directions, and separately takes savedialog's default extension out of a
 * filter.
 */
#include "runtime-window/FileDialogFilter.h"

#include <QRegularExpression>

namespace velloc {

QStringList QtNameFilters(const QString& windowsFilter) {
    QStringList filters;
    const QStringList parts = windowsFilter.split('|');
    for (int i = 0; i < parts.size(); i += 2) {
        // With an odd number of parts the last is a description without patterns; it is dropped
        // only when blank, as in "Text|*.txt|", whose split has a third, empty part.
        if (i + 1 >= parts.size() && parts[i].trimmed().isEmpty()) break; // a trailing "|"
        QString description = parts[i].trimmed();
        QString patterns = i + 1 < parts.size() ? parts[i + 1] : QString("*");
        QStringList list;
        for (const QString& p : patterns.split(';', Qt::SkipEmptyParts)) list << p.trimmed();
        if (list.isEmpty()) list << "*";
        // A blank description takes the patterns: "|*.txt" gives "*.txt (*.txt)".
        if (description.isEmpty()) description = list.join(' ');
        filters << description + " (" + list.join(' ') + ")";
    }
    return filters;
}

QString WindowsFilterOf(const QString& qtNameFilter) {
    static const QRegularExpression form(R"(^(.*)\(([^()]*)\)\s*$)");
    auto m = form.match(qtNameFilter);
    // Text without a trailing parenthesised list serves as both description and pattern.
    if (!m.hasMatch()) return qtNameFilter + "|" + qtNameFilter;
    QStringList patterns = m.captured(2).split(' ', Qt::SkipEmptyParts);
    return m.captured(1).trimmed() + "|" + patterns.join(';');
}

bool SaveDialogDefaultExtension(const std::string& filter, std::string& extension) {
    std::vector<std::string> items;
    std::string item;
    bool quoted = false;
    auto flush = [&] {
        if (!item.empty()) items.push_back(item);
        item.clear();
    };
    for (char c : filter) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == '|' || c == ' ')) {
            flush();
            continue;
        }
        item += c;
    }
    flush();
    // For "Text|*.txt" the items are {"Text", "*.txt"}, so the extension is "txt".
    if (items.size() < 2) return false;
    const std::string& second = items[1];
    size_t dot = second.rfind('.');
    size_t slash = second.find_last_of("/\\");
    extension.clear();
    // A dot in a folder part does not count: "dir.d/file" gives an empty extension but still
    // returns true.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        extension = second.substr(dot + 1);
    return true;
}

} // namespace velloc
