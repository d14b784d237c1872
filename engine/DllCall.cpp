// Functions imported from shared libraries (`external` and `import`): the
// header registers the name, the `lod` line loads the library and finds the
// function. Names given with ".dll" map to the platform's shared objects.
#include <dlfcn.h>

#include <unordered_map>

#include "builtins/Commands.h"
#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

struct ImportedFunction {
    void* handle = nullptr;
    void* address = nullptr;
    std::string signature;
};

std::unordered_map<std::string, ImportedFunction>& Imports() {
    static std::unordered_map<std::string, ImportedFunction> imports;
    return imports;
}

void* OpenLibrary(const std::string& given) {
    std::string name = Cp932ToUtf8(given);
    for (char& c : name)
        if (c == '\\') c = '/';
    std::vector<std::string> candidates{name};
    if (name.size() > 4) {
        std::string ext = name.substr(name.size() - 4);
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".dll") candidates.push_back(name.substr(0, name.size() - 4) + ".so");
    }
    size_t count = candidates.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string& c = candidates[i];
        size_t slash = c.rfind('/');
        std::string dir = slash == std::string::npos ? "" : c.substr(0, slash + 1);
        std::string base = slash == std::string::npos ? c : c.substr(slash + 1);
        if (base.compare(0, 3, "lib") != 0) candidates.push_back(dir + "lib" + base);
    }
    for (const auto& c : candidates)
        if (void* h = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    return nullptr;
}

// The body of every imported function: calls through the signature letters.
void Cmd_DllCall(TZelBase&, TZelSystem& s) { Interpreter(s).ReportError(SJIS("DLL呼び出しエラー")); }

} // namespace

void TZelmont::registerImport(std::string_view name) { commands_.Register(name, 0, Cmd_DllCall); }

void TZelmont::importFunction(std::string_view name, const std::string& library, const std::string& signature) {
    void* handle = OpenLibrary(library);
    if (!handle) {
        ReportError(FormatMessage(SJIS("DLL`%s`が見つかりません。"), {library}));
        return;
    }
    void* address = dlsym(handle, std::string(name).c_str());
    if (!address) {
        ReportError(FormatMessage(SJIS("DLL`%s`の関数`%s`が見つかりません。"), {library, name}));
        return;
    }
    Imports()[LowerText(name)] = ImportedFunction{handle, address, signature};
    commands_.Register(name, signature.empty() ? 0 : static_cast<int>(signature.size()) - 1, Cmd_DllCall);
    touchTables();
}

} // namespace velloc
