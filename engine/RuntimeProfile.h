// What a runtime is made of, as its driver assembles it: the command families
// (each command's name, compile-time parameter kinds and body), the library
// classes (name, parent, descriptor and peer factories, the members overloaded
// by argument count), the named constants, where text and run-time errors go,
// and whether the runtime has windows. The compiler reads its signature table
// and its library class names from the profile; the interpreter registers the
// same commands, classes and constants from it. Nothing in the core names a
// runtime's commands or classes: a runtime adds a family or a class with one
// call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/SourceMap.h"

namespace velloc {

struct TZelBase;
struct TZelSystem;
class TZel_Object;
class TZel_ObjectBase;
class TZelmont;

struct CallContext;

// A native command body: takes its arguments from the front of the calling
// frame's main stack (last argument first) and leaves its value in the frame's
// result text; the call context (engine/CallContext.h) gives it both.
using CommandBody = void (*)(CallContext& call);

// Parameter kinds: one letter per argument, "n" a value argument, "v" a
// variable argument that the body may write back (its reference comes in the
// call context, taken before the body runs).
struct CommandSignature {
    std::string_view kinds; // "" for no arguments
    CommandBody body;       // null: known to the compiler, not offered at run time
};

// One command. An overloaded command (inc and dec) has two signatures and
// registers one body per signature under the name, a colon and the argument
// count ("inc:1", "inc:2").
struct CommandEntry {
    std::string_view name;
    CommandSignature signatures[2];
    int signatureCount;
    // An addition to the language: a script's own function, method, import,
    // variable, parameter, field or constant of the same name hides it.
    bool hideable = false;

    bool overloaded() const { return signatureCount > 1; }
    // The run-time registration name of signature i ("trim", "inc:1").
    std::string registrationName(int i) const;
};

constexpr CommandEntry Command(std::string_view name, std::string_view kinds, CommandBody body) {
    return CommandEntry{name, {{kinds, body}, {"", nullptr}}, 1};
}

constexpr CommandEntry OverloadedCommand(std::string_view name, std::string_view kinds1, CommandBody body1,
                                         std::string_view kinds2, CommandBody body2) {
    return CommandEntry{name, {{kinds1, body1}, {kinds2, body2}}, 2};
}

// A library class. Each interpreter makes its own descriptor (members added,
// parent not yet set: the profile names the parent, which comes earlier in the
// profile). A script class derived from it gets a peer from makePeer, given
// this interpreter's descriptor; a class without makePeer gives no peer.
struct LibraryClassEntry {
    std::string name;
    std::string parent; // "" for a root class
    std::unique_ptr<TZel_Object> (*makeDescriptor)() = nullptr;
    TZel_ObjectBase* (*makePeer)(TZel_Object* descriptor) = nullptr;
    // Members the compiler maps to a suffixed name by argument count
    // ("start:1", "start:2").
    std::vector<std::string> overloads;
    // Whether the compiler knows the name as a class before any declaration.
    bool knownToCompiler = true;
};

class RuntimeProfile {
  public:
    explicit RuntimeProfile(bool windowed) : windowed_(windowed) {}

    bool windowed() const { return windowed_; }

    // A later command of the same name replaces an earlier one, so a runtime
    // can give its own body to a command of a shared family. A hideable family
    // is an addition to the language: the compiler and the interpreter let a
    // script's own names of the same spelling win over its commands.
    void addCommands(std::span<const CommandEntry> family, bool hideable = false);
    // Whether the command of that name (any case) was added as hideable.
    bool hideable(std::string_view name) const;
    void addClass(LibraryClassEntry entry) { classes_.push_back(std::move(entry)); }
    // Puts the entry in the place of the class of the same name (a runtime
    // giving members to a class its base profile lists), or adds it.
    void setClass(LibraryClassEntry entry);
    void addConstant(std::string_view name, std::string_view value) { constants_.emplace_back(name, value); }

    // In the order added; replaced commands appear once, at their last place.
    std::vector<CommandEntry> commands() const;
    const std::vector<LibraryClassEntry>& classes() const { return classes_; }
    const std::vector<std::pair<std::string, std::string>>& constants() const { return constants_; }

    // Where the runtime writes text (print, println, reports); flush asks for
    // the text to be shown now.
    std::function<void(std::string_view text, bool flush)> output;
    void write(std::string_view text, bool flush) const {
        if (output) output(text, flush);
    }
    // The script's own arguments, as args() gives them (Shift-JIS).
    std::vector<std::string> scriptArguments;
    // Where the program came from, for naming the file and line of an error.
    ProgramOrigin origin;

    // A run-time error: the failing line number and the formatted message.
    std::function<void(TZelmont& interpreter, int64_t line, const std::string& message)> runtimeError;
    // Run at the end of an interpreter's creation, once its tables, constants
    // and first frame exist: what the runtime's programs find from the start
    // beyond the profile (the windowed runtime's main-form object).
    std::function<void(TZelmont& interpreter)> prepare;
    // Whether `external` and `import` may open shared libraries; without, every
    // library is reported as not found.
    bool sharedLibraries = true;

  private:
    bool windowed_;
    std::vector<CommandEntry> commands_;
    std::vector<LibraryClassEntry> classes_;
    std::vector<std::pair<std::string, std::string>> constants_;
};

} // namespace velloc
