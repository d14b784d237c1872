// "editor.ini": a sectioned key=value text file as the editor keeps its
// settings in. Sections and keys keep the order they were first written in;
// names compare without regard to ASCII case, as in the desktop's INI files.
// The file is read once when the object is made and written on every change,
// so a crash loses nothing that was already set.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velloc {

class IniFile {
  public:
    explicit IniFile(std::string path);

    const std::string& path() const { return path_; }
    bool hasKey(const std::string& section, const std::string& key) const;
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // An integer value; the fallback when the key is absent or not a number.
    long long readInteger(const std::string& section, const std::string& key, long long fallback) const;
    // True for any non-zero number.
    bool readBool(const std::string& section, const std::string& key, bool fallback) const;

    // Each write stores the file at once; false when it cannot be written.
    bool writeString(const std::string& section, const std::string& key, const std::string& value);
    bool writeInteger(const std::string& section, const std::string& key, long long value);
    bool writeBool(const std::string& section, const std::string& key, bool value);
    // Removes a key (and an emptied section); false when the file cannot be written.
    bool removeKey(const std::string& section, const std::string& key);

  private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const std::string* find(const std::string& section, const std::string& key) const;
    bool store() const;

    std::string path_;
    std::vector<Section> sections_;
};

} // namespace velloc
