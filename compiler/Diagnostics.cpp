/*
 * Records error and hint lines in a TErrorList and renders them as CR LF text. add merges repeats
 * on one nonzero line and shifts line numbers by the plug-in offset.
 */
#include "compiler/Diagnostics.h"

#include "platform/Encoding.h"

namespace velloc {

void TErrorList::add(const std::string& kind, int line, const std::string& message) {
    if (line != 0 && line == lastLine_) return;
    hasDiagnostics_ = true;
    lines_.push_back("[" + kind + "]: " + std::to_string(line == 0 ? 0 : line - lineOffset_) + " " + message);
    lastLine_ = line;
}

void TErrorList::AddError(int line, const std::string& message) {
    add(SJIS("エラー"), line, message);
}

void TErrorList::AddHint(int line, const std::string& message) {
    add(SJIS("ヒント"), line, message);
}

std::string TErrorList::Text() const {
    std::string text;
    for (const auto& l : lines_) text += l + "\r\n";
    return text;
}

std::string ConsoleDiagnostics(const TErrorList& errors) {
    return FormatMessage(SJIS("エラー: %d 個のエラーが見つかりました。"), {std::to_string(errors.Count())}) +
           "\r\n" + errors.Text() + "\r\n";
}

} // namespace velloc
