// Source files saved as UTF-8, as Linux editors write them. A source that
// starts with the UTF-8 byte-order mark, or that is valid UTF-8 and holds at
// least one multi-byte sequence (Shift-JIS Japanese text almost never is), is
// converted to Shift-JIS when it is read; any other source is Shift-JIS
// already and is kept as it is.
#pragma once

#include <string>
#include <string_view>

namespace velloc {

struct DecodedSource {
    std::string text; // Shift-JIS
    bool wasUtf8 = false;
    // The first character that Shift-JIS cannot hold (UTF-8) and its line,
    // counted from 1; badLine is 0 when every character converted.
    int badLine = 0;
    std::string badCharacter; // its UTF-8 bytes
    std::string badCodePoint; // "U+XXXX"
};

bool LooksLikeUtf8Source(std::string_view raw);
DecodedSource DecodeSource(std::string_view raw);

} // namespace velloc
