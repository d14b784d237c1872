// The one list of built-in commands that the compiler and the interpreter share:
// every command's name, its compile-time parameter kinds, the name or names its
// body is registered under at run time, and which runtime offers it.
//
// Parameter kinds: one letter per argument, "n" a value argument, "v" a
// variable argument that the body may write back. An overloaded command (only
// inc and dec) has two signatures and registers one body per signature under
// the name, a colon and the argument count ("inc:1", "inc:2").
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velloc {

struct TZelBase;
struct TZelSystem;

// A native command body: takes its arguments from the front of the current
// frame's main stack (last argument first) and leaves its value in the frame's
// result text.
using CommandBody = void (*)(TZelBase& frame, TZelSystem& system);

enum class RuntimeKind { Both, Windowed, Console };

struct CommandSignature {
    std::string_view kinds; // "" for no arguments
    CommandBody body;       // null while the body's family is not built yet
};

struct CatalogueEntry {
    std::string_view name;
    RuntimeKind runtime;
    CommandSignature signatures[2];
    int signatureCount;

    bool overloaded() const { return signatureCount > 1; }
    // The run-time registration name of signature i ("trim", "inc:1").
    std::string registrationName(int i) const;
};

// The catalogue in registration order (the runtime-specific commands last).
std::span<const CatalogueEntry> CommandCatalogue();

// Whether the runtime of the given kind offers the command.
inline bool OfferedBy(const CatalogueEntry& e, bool windowed) {
    return e.runtime == RuntimeKind::Both || (windowed ? e.runtime == RuntimeKind::Windowed
                                                       : e.runtime == RuntimeKind::Console);
}

// The entry of a command by name (case-insensitive), or null.
const CatalogueEntry* FindCatalogueEntry(std::string_view name);

} // namespace velloc
