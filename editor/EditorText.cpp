#include "editor/EditorText.h"

#include <cstdio>

#include "platform/CodePoints.h"

namespace velloc {

std::string EditorTextFromFile(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            text += Cp932ToCodePoints(bytes.substr(start)).utf8;
            break;
        }
        text += Cp932ToCodePoints(bytes.substr(start, end - start)).utf8;
        text += '\n';
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return text;
}

std::string FileBytesFromEditorText(std::string_view text, size_t* unconverted) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16 + 2);
    size_t missing = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A CR that the control kept at a line's end belongs to the line break.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t lineMissing = 0;
        bytes += CodePointsToCp932(line, &lineMissing);
        missing += lineMissing;
        bytes += "\r\n";
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (unconverted != nullptr) *unconverted = missing;
    return bytes;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace velloc
