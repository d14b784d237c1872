/*
 * Converts between a file's bytes and the editor's text. DetectFileEncoding picks the encoding and
 * EditorTextFromFile turns the bytes into UTF-8 text with LF line ends. FileBytesFromEditorText
 * turns that text back into bytes with CR LF line ends in the same encoding, and WriteWholeFile
 * puts the bytes on disk.
 */
#include "editor/EditorText.h"

#include <algorithm>
#include <cstdio>

#include "platform/CodePoints.h"
#include "platform/SourceEncoding.h"

namespace velloc {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

FileEncoding DetectFileEncoding(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) {
        // After the mark, bytes that are no UTF-8 would be lost in the
        // control: such a file is read as Shift-JIS, every byte kept.
        std::string_view rest = bytes.substr(kByteOrderMark.size());
        // A rest that is all ASCII counts as UTF-8 with the mark, whatever LooksLikeUtf8Source
        // says.
        return IsAscii(rest) || LooksLikeUtf8Source(rest) ? FileEncoding::Utf8WithBom
                                                          : FileEncoding::ShiftJis;
    }
    return LooksLikeUtf8Source(bytes) ? FileEncoding::Utf8 : FileEncoding::ShiftJis;
}

std::string EditorTextFromFile(std::string_view bytes, FileEncoding encoding) {
    // Both UTF-8 kinds pass each line through unchanged; only Shift-JIS is converted, one line at
    // a time.
    const bool utf8 = encoding != FileEncoding::ShiftJis;
    if (encoding == FileEncoding::Utf8WithBom && bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    auto convert = [utf8](std::string_view line) {
        return utf8 ? std::string(line) : Cp932ToCodePoints(line).utf8;
    };
    std::string text;
    // Half again as much room, since a two-byte Shift-JIS character can become three UTF-8 bytes.
    text.reserve(bytes.size() + bytes.size() / 2);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            text += convert(bytes.substr(start));
            break;
        }
        text += convert(bytes.substr(start, end - start));
        text += '\n';
        start = end + 1;
        // CR, LF and CR LF each end one line, so "a\r\nb" gives "a\nb" and "a\r\rb" gives
        // "a\n\nb"; a final break adds no empty line.
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return text;
}

std::string FileBytesFromEditorText(std::string_view text, FileEncoding encoding, size_t* unconverted) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16 + 5);
    if (encoding == FileEncoding::Utf8WithBom) bytes += kByteOrderMark;
    size_t missing = 0;
    size_t start = 0;
    // Every line, the last included, gets CR LF: both "a" and "a\n" give "a\r\n", while empty text
    // gives no bytes beyond any mark.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A CR that the control kept at a line's end belongs to the line break.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (encoding == FileEncoding::ShiftJis) {
            size_t lineMissing = 0;
            bytes += CodePointsToCp932(line, &lineMissing);
            missing += lineMissing;
        } else {
            bytes += line;
        }
        bytes += "\r\n";
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // The per-line counts of characters that Shift-JIS could not hold, summed.
    if (unconverted != nullptr) *unconverted = missing;
    return bytes;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and either failure gives false.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace velloc
