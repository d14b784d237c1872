/*
 * Keeps an INI file as an ordered vector of sections, each holding an ordered vector of key/value
 * pairs, parsed once by the constructor. Lookups go through find, which matches section and key
 * names without regard to case. Every write or removal edits the vectors and then calls store,
 * which rewrites the whole file from them. Comments, blank lines and entries before the first
 * section are therefore not written back.
 */
#include "editor/IniFile.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

#include "editor/EditorText.h"
#include "platform/Files.h"

namespace velloc {

namespace {

bool sameName(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string trimmed(const std::string& s) {
    // Both ends lose spaces and tabs, and the end also loses CR, so a CR LF file reads cleanly: "
    // a=1\r" becomes "a=1". A blank line becomes "".
    size_t start = s.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(start, end - start + 1);
}

} // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    std::string bytes;
    // A file that is missing or unreadable leaves no sections, and the first write creates it.
    if (!ReadFileBytes(path_, bytes)) return;
    Section* current = nullptr;
    size_t start = 0;
    // Using <= keeps a final line without LF: for "[s]\nk=v", the text "k=v" is parsed before the
    // break.
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string line =
            trimmed(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!line.empty() && line[0] == '[' && line.back() == ']') {
            sections_.push_back({line.substr(1, line.size() - 2), {}});
            current = &sections_.back();
        } else if (current != nullptr && !line.empty() && line[0] != ';') {
            size_t eq = line.find('=');
            if (eq != std::string::npos)
                current->entries.emplace_back(trimmed(line.substr(0, eq)), line.substr(eq + 1));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// Sections with the same name are searched in file order, and the first matching key wins.
const std::string* IniFile::find(const std::string& section, const std::string& key) const {
    for (const Section& s : sections_) {
        if (!sameName(s.name, section)) continue;
        for (const auto& [k, v] : s.entries)
            if (sameName(k, key)) return &v;
    }
    return nullptr;
}

bool IniFile::hasKey(const std::string& section, const std::string& key) const {
    return find(section, key) != nullptr;
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    const std::string* v = find(section, key);
    return v != nullptr ? *v : fallback;
}

long long IniFile::readInteger(const std::string& section, const std::string& key, long long fallback) const {
    const std::string* v = find(section, key);
    if (v == nullptr) return fallback;
    std::string text = trimmed(*v);
    if (text.empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    // Base 0 reads "0x10" as 16 and "010" as 8. Trailing text or an out-of-range number gives the
    // fallback.
    long long n = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0') return fallback;
    return n;
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool fallback) const {
    // The fallback goes in as 1 or 0, so a value such as "yes", which is not a number, yields the
    // fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

bool IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    Section* target = nullptr;
    // The last section with the name receives the write, and every matching key in it is set.
    for (Section& s : sections_)
        if (sameName(s.name, section)) target = &s;
    if (target == nullptr) {
        sections_.push_back({section, {}});
        target = &sections_.back();
    }
    bool found = false;
    for (auto& [k, v] : target->entries) {
        if (sameName(k, key)) {
            v = value;
            found = true;
        }
    }
    if (!found) target->entries.emplace_back(key, value);
    return store();
}

bool IniFile::writeInteger(const std::string& section, const std::string& key, long long value) {
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
    return writeString(section, key, value ? "1" : "0");
}

bool IniFile::removeKey(const std::string& section, const std::string& key) {
    for (auto s = sections_.begin(); s != sections_.end(); ++s) {
        if (!sameName(s->name, section)) continue;
        // Breaking after the erase is needed because erase invalidates s. A later section with the
        // same name is then left as it is.
        std::erase_if(s->entries, [&](const auto& e) { return sameName(e.first, key); });
        if (s->entries.empty()) {
            sections_.erase(s);
            break;
        }
    }
    return store();
}

bool IniFile::store() const {
    std::string out;
    for (const Section& s : sections_) {
        // Sections are separated by one blank line, and every line ends with LF only.
        if (!out.empty()) out += "\n";
        out += "[" + s.name + "]\n";
        for (const auto& [k, v] : s.entries) out += k + "=" + v + "\n";
    }
    return WriteWholeFile(path_, out);
}

} // namespace velloc
