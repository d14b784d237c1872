// The catalogue of built-in commands. The bodies come from the families'
// tables (one per family of commands), found by registration name; a command
// whose family has no body for it yet is known to the compiler but not
// registered at run time.
#include "builtins/Catalogue.h"

#include "builtins/Commands.h"

namespace velloc {

namespace {

CommandEntry kShared[] = {
    Command("trim", "n", nullptr),
    Command("systemtime", "", nullptr),
    OverloadedCommand("inc", "v", nullptr, "vn", nullptr),
    OverloadedCommand("dec", "v", nullptr, "vn", nullptr),
    Command("round", "n", nullptr),
    Command("trunc", "n", nullptr),
    Command("abs", "n", nullptr),
    Command("floor", "n", nullptr),
    Command("ceil", "n", nullptr),
    Command("left", "vn", nullptr),
    Command("right", "vn", nullptr),
    Command("substring", "vnn", nullptr),
    Command("load", "n", nullptr),
    Command("save", "nn", nullptr),
    Command("sin", "n", nullptr),
    Command("cos", "n", nullptr),
    Command("tan", "n", nullptr),
    Command("count", "n", nullptr),
    Command("length", "n", nullptr),
    Command("bytelength", "n", nullptr),
    Command("pos", "nn", nullptr),
    Command("bytepos", "nn", nullptr),
    Command("sendmessage", "nnnn", nullptr),
    Command("uppercase", "n", nullptr),
    Command("lowercase", "n", nullptr),
    Command("degtorad", "n", nullptr),
    Command("alloc", "vn", nullptr),
    Command("insert", "vnn", nullptr),
    Command("delete", "vn", nullptr),
    Command("shift", "v", nullptr),
    Command("pop", "v", nullptr),
    Command("unshift", "vn", nullptr),
    Command("push", "vn", nullptr),
    Command("error", "n", nullptr),
    Command("chr", "n", nullptr),
    Command("ord", "n", nullptr),
    Command("gethashkeys", "n", nullptr),
    Command("split", "nn", nullptr),
    Command("deletefile", "n", nullptr),
    Command("copyfile", "nn", nullptr),
    Command("movefile", "nn", nullptr),
    Command("setgc", "n", nullptr),
    Command("gc", "", nullptr),
    Command("extractfilename", "n", nullptr),
    Command("extractfilepath", "n", nullptr),
    Command("extractfileext", "n", nullptr),
    Command("changefileext", "nn", nullptr),
    Command("typeof", "v", nullptr),
    Command("replace", "nnn", nullptr),
    Command("replaceone", "nnnn", nullptr),
    Command("replacefirst", "nnn", nullptr),
    Command("replacelast", "nnn", nullptr),
    Command("getobject", "n", nullptr),
    Command("cut", "nn", nullptr),
    Command("rematch", "nn", nullptr),
    Command("rereplace", "nn", nullptr),
    Command("resplit", "nn", nullptr),
    Command("refrain", "nn", nullptr),
    Command("exists", "n", nullptr),
    Command("isdirectory", "n", nullptr),
    Command("isfile", "n", nullptr),
    Command("makedir", "n", nullptr),
    Command("byteright", "vn", nullptr),
    Command("byteleft", "vn", nullptr),
    Command("bytesubstring", "vnn", nullptr),
};

CommandEntry kConsole[] = {
    Command("print", "n", nullptr),
    Command("println", "n", nullptr),
    Command("read", "", nullptr),
    Command("readln", "", nullptr),
};

// Additions to the language, offered by both runtimes. A script's own
// function, method, import, variable, parameter, field or constant of the same
// name hides one of them, so programs that use these words as names keep
// working.
CommandEntry kAdded[] = {
    Command("getenv", "n", nullptr),      Command("args", "", nullptr),
    Command("exit", "n", nullptr),        Command("sqrt", "n", nullptr),
    Command("pow", "nn", nullptr),        Command("random", "n", nullptr),
    Command("randomize", "n", nullptr),   Command("sort", "n", nullptr),
    Command("sortnumbers", "n", nullptr), Command("join", "nn", nullptr),
    Command("urlencode", "n", nullptr),   Command("urldecode", "n", nullptr),
    Command("htmlescape", "n", nullptr),  Command("listfiles", "n", nullptr),
    Command("appendfile", "nn", nullptr), Command("toutf8", "n", nullptr),
    Command("fromutf8", "n", nullptr),
};

// Additions that only the console runtime offers.
CommandEntry kConsoleAdded[] = {
    Command("eof", "", nullptr),
};

// The windowed runtime gives these their bodies with a family of its own.
const CommandEntry kWindowed[] = {
    Command("mes", "n", nullptr),        Command("confirm", "nn", nullptr),   Command("wait", "n", nullptr),
    Command("opendialog", "n", nullptr), Command("savedialog", "n", nullptr), Command("close", "", nullptr),
};

// Fills the bodies of a table from the families, once.
std::span<const CommandEntry> Bound(std::span<CommandEntry> table) {
    std::span<const FamilyBody> families[] = {
        ConsoleFamily(),     MessageFamily(), StringFamily(), ArrayFamily(),   FileFamily(),  RegexFamily(),
        EnvironmentFamily(), MathFamily(),    ListFamily(),   WebTextFamily(), FolderFamily()};
    for (CommandEntry& e : table) {
        for (int i = 0; i < e.signatureCount; ++i) {
            std::string name = e.registrationName(i);
            for (auto family : families)
                for (const FamilyBody& b : family)
                    if (name == b.name) e.signatures[i].body = b.body;
        }
    }
    return table;
}

} // namespace

std::span<const CommandEntry> SharedCommands() {
    static const std::span<const CommandEntry> table = Bound(kShared);
    return table;
}

std::span<const CommandEntry> ConsoleCommands() {
    static const std::span<const CommandEntry> table = Bound(kConsole);
    return table;
}

std::span<const CommandEntry> AddedCommands() {
    static const std::span<const CommandEntry> table = Bound(kAdded);
    return table;
}

std::span<const CommandEntry> ConsoleAddedCommands() {
    static const std::span<const CommandEntry> table = Bound(kConsoleAdded);
    return table;
}

std::span<const CommandEntry> WindowedCommands() {
    return kWindowed;
}

void AddStandardConstants(RuntimeProfile& profile) {
    static const std::pair<const char*, const char*> kConstants[] = {
        {"true", "1"},       {"false", "0"},       {"red", "255"},       {"white", "16777215"},
        {"black", "0"},      {"blue", "16711680"}, {"yellow", "65535"},  {"green", "32768"},
        {"gray", "8421504"}, {"brown", "2763429"}, {"pink", "16498943"}, {"orange", "42495"},
    };
    for (const auto& [name, value] : kConstants) profile.addConstant(name, value);
}

} // namespace velloc
