// A program run with Velloc's profile whose run-time errors are recorded
// instead of shown in the exception window, with the packed files it may
// bring along, and its objects found by the variables that hold them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/window/WindowTestSupport.h"

namespace velloc::test {

class RecordedRun {
  public:
    explicit RecordedRun(const std::string& source, ExtractedFiles extracted = {})
        : profile_(VellocProfile()) {
        profile_.runtimeError = [this](TZelmont&, int64_t, const std::string& message) {
            errors.push_back(Cp932ToUtf8(message));
        };
        std::string diagnostics;
        std::vector<std::string> code;
        TSyntax syntax(VellocProfile());
        syntax.SetDiagnosticsSink([&](const TErrorList& list) { diagnostics = Cp932ToUtf8(list.Text()); });
        syntax.Compile(code, Utf8ToCp932(source));
        EXPECT_FALSE(code.empty()) << "the program does not compile: " << diagnostics;
        interpreter_ = std::make_unique<TZelmont>(std::move(code), profile_, std::move(extracted));
        WindowHost::instance().interpreter = interpreter_.get();
        WindowHost::instance().closing = false;
    }
    ~RecordedRun() { WindowHost::instance().interpreter = nullptr; }
    RecordedRun(const RecordedRun&) = delete;
    RecordedRun& operator=(const RecordedRun&) = delete;

    void run() {
        ++WindowHost::instance().running;
        interpreter_->Run();
        --WindowHost::instance().running;
    }
    // A variable's value as UTF-8, or "<none>".
    std::string var(const char* name) {
        TVarNode* node = interpreter_->FindVisible(NameKey(name));
        return node ? Cp932ToUtf8(node->value.str()) : "<none>";
    }
    // The live instance whose object number a variable holds, as T.
    template <typename T> T* object(const char* name) {
        TVarNode* node = interpreter_->FindVisible(NameKey(name));
        int64_t number;
        if (!node || !node->value.integerText(number)) return nullptr;
        auto& instances = interpreter_->system().instances;
        auto it = instances.find(number);
        return it == instances.end() ? nullptr : dynamic_cast<T*>(it->second);
    }
    TZelmont& interpreter() { return *interpreter_; }

    // The messages of the run-time errors, UTF-8.
    std::vector<std::string> errors;

  private:
    RuntimeProfile profile_;
    std::unique_ptr<TZelmont> interpreter_;
};

} // namespace velloc::test
