// A program run with Velloc's profile whose run-time errors are recorded
// instead of shown in the exception window, with the packed files it may
// bring along, and its objects found by the variables that hold them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/window/WindowTestSupport.h"

namespace velloc::test {

// Velloc's profile with the run-time errors kept as UTF-8 messages.
struct RecordingProfile {
    RecordingProfile() : profile(VellocProfile()) {
        profile.runtimeError = [this](TZelmont&, int64_t, const std::string& message) {
            errors.push_back(Cp932ToUtf8(message));
        };
    }
    RecordingProfile(const RecordingProfile&) = delete;
    RecordingProfile& operator=(const RecordingProfile&) = delete;
    RuntimeProfile profile;
    std::vector<std::string> errors;
};

// The source compiled with Velloc's profile; a diagnostic fails the test.
inline std::vector<std::string> CompileReporting(const std::string& source) {
    std::string diagnostics;
    std::vector<std::string> code;
    TSyntax syntax(VellocProfile());
    syntax.SetDiagnosticsSink([&](const TErrorList& list) { diagnostics = Cp932ToUtf8(list.Text()); });
    syntax.Compile(code, Utf8ToCp932(source));
    EXPECT_FALSE(code.empty()) << "the program does not compile: " << diagnostics;
    return code;
}

class RecordedRun : private RecordingProfile, public WindowedRun {
  public:
    explicit RecordedRun(const std::string& source, ExtractedFiles extracted = {})
        : WindowedRun(CompileReporting(source), profile, std::move(extracted)) {}
    // The messages of the run-time errors, UTF-8.
    using RecordingProfile::errors;
};

} // namespace velloc::test
