// The catalogue of built-in commands. The bodies come from the families'
// tables (one per family of commands), found by registration name; a command
// whose family has no body for it yet is known to the compiler but not
// registered at run time.
#include "builtins/Catalogue.h"

#include "builtins/Commands.h"
#include "engine/TextHelpers.h"

namespace velloc {

namespace {

using R = RuntimeKind;

constexpr CatalogueEntry One(std::string_view name, std::string_view kinds, CommandBody body, R runtime = R::Both) {
    return CatalogueEntry{name, runtime, {{kinds, body}, {"", nullptr}}, 1};
}

constexpr CatalogueEntry Two(std::string_view name, std::string_view kinds1, CommandBody body1,
                             std::string_view kinds2, CommandBody body2) {
    return CatalogueEntry{name, R::Both, {{kinds1, body1}, {kinds2, body2}}, 2};
}

CatalogueEntry kCatalogue[] = {
    One("trim", "n", nullptr),
    One("systemtime", "", nullptr),
    Two("inc", "v", nullptr, "vn", nullptr),
    Two("dec", "v", nullptr, "vn", nullptr),
    One("round", "n", nullptr),
    One("trunc", "n", nullptr),
    One("abs", "n", nullptr),
    One("floor", "n", nullptr),
    One("ceil", "n", nullptr),
    One("left", "vn", nullptr),
    One("right", "vn", nullptr),
    One("substring", "vnn", nullptr),
    One("load", "n", nullptr),
    One("save", "nn", nullptr),
    One("sin", "n", nullptr),
    One("cos", "n", nullptr),
    One("tan", "n", nullptr),
    One("count", "n", nullptr),
    One("length", "n", nullptr),
    One("bytelength", "n", nullptr),
    One("pos", "nn", nullptr),
    One("bytepos", "nn", nullptr),
    One("sendmessage", "nnnn", nullptr),
    One("uppercase", "n", nullptr),
    One("lowercase", "n", nullptr),
    One("degtorad", "n", nullptr),
    One("alloc", "vn", nullptr),
    One("insert", "vnn", nullptr),
    One("delete", "vn", nullptr),
    One("shift", "v", nullptr),
    One("pop", "v", nullptr),
    One("unshift", "vn", nullptr),
    One("push", "vn", nullptr),
    One("error", "n", nullptr),
    One("chr", "n", nullptr),
    One("ord", "n", nullptr),
    One("gethashkeys", "n", nullptr),
    One("split", "nn", nullptr),
    One("deletefile", "n", nullptr),
    One("copyfile", "nn", nullptr),
    One("movefile", "nn", nullptr),
    One("setgc", "n", nullptr),
    One("gc", "", nullptr),
    One("extractfilename", "n", nullptr),
    One("extractfilepath", "n", nullptr),
    One("extractfileext", "n", nullptr),
    One("changefileext", "nn", nullptr),
    One("typeof", "v", nullptr),
    One("replace", "nnn", nullptr),
    One("replaceone", "nnnn", nullptr),
    One("replacefirst", "nnn", nullptr),
    One("replacelast", "nnn", nullptr),
    One("getobject", "n", nullptr),
    One("cut", "nn", nullptr),
    One("rematch", "nn", nullptr),
    One("rereplace", "nn", nullptr),
    One("resplit", "nn", nullptr),
    One("refrain", "nn", nullptr),
    One("exists", "n", nullptr),
    One("isdirectory", "n", nullptr),
    One("isfile", "n", nullptr),
    One("makedir", "n", nullptr),
    One("byteright", "vn", nullptr),
    One("byteleft", "vn", nullptr),
    One("bytesubstring", "vnn", nullptr),
    One("mes", "n", nullptr, R::Windowed),
    One("confirm", "nn", nullptr, R::Windowed),
    One("wait", "n", nullptr, R::Windowed),
    One("opendialog", "n", nullptr, R::Windowed),
    One("savedialog", "n", nullptr, R::Windowed),
    One("close", "", nullptr, R::Windowed),
    One("print", "n", nullptr, R::Console),
    One("println", "n", nullptr, R::Console),
    One("read", "", nullptr, R::Console),
    One("readln", "", nullptr, R::Console),
};

} // namespace

std::string CatalogueEntry::registrationName(int i) const {
    std::string name(this->name);
    if (overloaded()) {
        name.push_back(':');
        name.append(std::to_string(signatures[i].kinds.size()));
    }
    return name;
}

std::span<const CatalogueEntry> CommandCatalogue() {
    static const bool bound = [] {
        std::span<const FamilyBody> families[] = {ConsoleFamily(), MessageFamily(), StringFamily(),
                                                  ArrayFamily(),   FileFamily(),    RegexFamily()};
        for (CatalogueEntry& e : kCatalogue) {
            for (int i = 0; i < e.signatureCount; ++i) {
                std::string name = e.registrationName(i);
                for (auto family : families)
                    for (const FamilyBody& b : family)
                        if (name == b.name) e.signatures[i].body = b.body;
            }
        }
        return true;
    }();
    (void)bound;
    return kCatalogue;
}

const CatalogueEntry* FindCatalogueEntry(std::string_view name) {
    std::string folded = LowerText(name);
    for (const CatalogueEntry& e : kCatalogue)
        if (e.name == folded) return &e;
    return nullptr;
}

} // namespace velloc
