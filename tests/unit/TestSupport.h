// Helpers shared by the unit tests: whole files as bytes, and a runtime host
// that keeps the run-time errors an interpreter reports.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Zelmont.h"

namespace velloc::test {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class CapturingHost : public RuntimeHost {
  public:
    bool windowed() const override { return false; }
    void ShowRuntimeError(TZelmont&, int64_t, const std::string& message) override {
        errors.push_back(message);
    }
    void ShowDeleteFailures(const std::string&) override {}
    std::vector<std::string> errors;
};

} // namespace velloc::test
