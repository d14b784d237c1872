// Functions imported from shared libraries (`external` and `import`): the
// header registers the name, the `lod` line loads the library and finds the
// function, and every call goes through one body that builds the call with
// libffi from the signature letters. Names given with ".dll" map to the
// platform's shared objects.
#include <dlfcn.h>
#include <ffi.h>
#include <setjmp.h>
#include <signal.h>

#include <array>
#include <cctype>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/CallContext.h"
#include "engine/TextHelpers.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

// Whether text ends with tail (lower case), ASCII letters in any case.
bool EndsWith(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    text.remove_prefix(text.size() - tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != tail[i]) return false;
    return true;
}

// The names tried for a library name, in order: as given, with ".dll" changed
// to ".so" (or dropped after ".so"), each of those with "lib" in front of the
// file part; then, for every name ending in ".so", its versioned forms from
// the highest major number down (the compiler changes "libm.so.6" into
// "libm.so.dll", and an unversioned "libm.so" is often a linker script that
// cannot be loaded).
std::vector<std::string> LibraryCandidates(const std::string& given) {
    std::string name = Cp932ToUtf8(given);
    for (char& c : name)
        if (c == '\\') c = '/';
    std::vector<std::string> names{name};
    if (EndsWith(name, ".dll")) {
        std::string stem = name.substr(0, name.size() - 4);
        names.push_back(stem + ".so");
        if (EndsWith(stem, ".so")) names.push_back(stem);
    }
    size_t count = names.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string c = names[i];
        size_t slash = c.rfind('/');
        std::string dir = slash == std::string::npos ? "" : c.substr(0, slash + 1);
        std::string base = slash == std::string::npos ? c : c.substr(slash + 1);
        if (!base.empty() && base.compare(0, 3, "lib") != 0) names.push_back(dir + "lib" + base);
    }
    count = names.size();
    for (size_t i = 0; i < count; ++i) {
        if (!EndsWith(names[i], ".so")) continue;
        for (int major = 99; major >= 0; --major) names.push_back(names[i] + "." + std::to_string(major));
    }
    return names;
}

void* OpenLibrary(const std::string& given) {
    for (const auto& c : LibraryCandidates(given))
        if (void* h = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    return nullptr;
}

// A fault inside the called function (a bad pointer, a division by zero)
// jumps back here and becomes the call error instead of ending the program.
// A fault signal is delivered to the thread that faulted: each thread has its
// own guard.
thread_local sigjmp_buf* activeGuard = nullptr;

void OnFault(int signal) {
    if (activeGuard) siglongjmp(*activeGuard, signal);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

constexpr std::array<int, 4> kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The fault handlers belong to the process: the first guarded call (on any
// thread) puts them in place, the last one to end puts the earlier ones back.
std::mutex handlersMutex;
int guardedCalls = 0;
std::array<struct sigaction, kFaultSignals.size()> previousHandlers{};

void InstallFaultHandlers() {
    std::lock_guard<std::mutex> lock(handlersMutex);
    if (guardedCalls++ > 0) return;
    struct sigaction handler {};
    handler.sa_handler = OnFault;
    handler.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&handler.sa_mask);
    for (size_t i = 0; i < kFaultSignals.size(); ++i)
        sigaction(kFaultSignals[i], &handler, &previousHandlers[i]);
}

void RemoveFaultHandlers() {
    std::lock_guard<std::mutex> lock(handlersMutex);
    if (--guardedCalls > 0) return;
    for (size_t i = 0; i < kFaultSignals.size(); ++i)
        sigaction(kFaultSignals[i], &previousHandlers[i], nullptr);
}

// Calls with the fault signals caught; false when the function faulted. The
// handlers run on a stack of their own (the thread's) so that a stack
// overflow is caught too.
bool GuardedCall(ffi_cif& cif, void* address, void* result, void** arguments) {
    thread_local std::vector<char> signalStack(1 << 16);
    stack_t ownStack{};
    ownStack.ss_sp = signalStack.data();
    ownStack.ss_size = signalStack.size();
    stack_t previousStack{};
    sigaltstack(&ownStack, &previousStack);
    InstallFaultHandlers();

    sigjmp_buf guard;
    sigjmp_buf* outer = activeGuard;
    bool ok = false;
    if (sigsetjmp(guard, 1) == 0) {
        activeGuard = &guard;
        ffi_call(&cif, FFI_FN(address), result, arguments);
        ok = true;
    }
    activeGuard = outer;
    RemoveFaultHandlers();
    sigaltstack(&previousStack, nullptr);
    return ok;
}

// The machine type of a letter; null when the letter passes nothing.
ffi_type* ParameterType(char letter) {
    switch (letter) {
    case 'i':
        return &ffi_type_sint32;
    case 'd':
        return &ffi_type_uint32;
    case 'w':
        return &ffi_type_uint16;
    case 'b':
        return &ffi_type_sint32;
    case 'p':
        return &ffi_type_pointer;
    default:
        return nullptr;
    }
}

ffi_type* ReturnType(char letter) {
    if (letter == 'v') return &ffi_type_void;
    if (letter == 'w') return &ffi_type_uint16;
    return ParameterType(letter);
}

// Makes the call; false on a failure (an argument that is no number, a
// library call that libffi cannot prepare, a fault in the function).
bool Call(const ImportedFunction& function, std::vector<Value>& arguments, std::string& out) {
    const char returnLetter = function.signature[0];
    ffi_type* returnType = ReturnType(returnLetter);
    if (!returnType) return true; // an unknown return letter: nothing is called

    std::string_view letters = std::string_view(function.signature).substr(1);
    std::vector<ffi_type*> types;
    std::vector<uint64_t> slots(letters.size());
    std::vector<std::string> texts(letters.size());
    std::vector<void*> pointers;
    for (size_t i = 0; i < letters.size(); ++i) {
        ffi_type* type = ParameterType(letters[i]);
        if (!type) continue;
        void* slot = &slots[i];
        if (letters[i] == 'p') {
            texts[i] = arguments[i].str(); // a copy the function may write into, with its zero byte
            *static_cast<char**>(slot) = texts[i].data();
        } else {
            int32_t n;
            if (!ToInt32(arguments[i], n)) return false;
            if (letters[i] == 'w')
                *static_cast<uint16_t*>(slot) = static_cast<uint16_t>(n);
            else if (letters[i] == 'b')
                *static_cast<int32_t*>(slot) = n != 0 ? -1 : 0;
            else
                *static_cast<int32_t*>(slot) = n;
        }
        types.push_back(type);
        pointers.push_back(slot);
    }

    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), returnType, types.data()) !=
        FFI_OK)
        return false;
    ffi_arg result = 0; // at least register-wide, as libffi requires
    if (!GuardedCall(cif, function.address, &result, pointers.data())) return false;

    switch (returnLetter) {
    case 'i':
    case 'b':
        out = std::to_string(static_cast<int32_t>(static_cast<uint32_t>(result)));
        break;
    case 'd':
        out = std::to_string(static_cast<uint32_t>(result));
        break;
    case 'w':
        out = std::to_string(static_cast<uint32_t>(result) & 0xFFFFu);
        break;
    case 'p': {
        const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(result));
        if (text) out = text;
        break;
    }
    default:
        break;
    }
    return true;
}

// The body of every imported function.
void Cmd_DllCall(CallContext& c) {
    TZelmont& z = c.interpreter;
    // A call through a function reference names the variable that holds it.
    std::string name(c.name);
    for (int depth = 0; depth < 64 && !name.empty() && name[0] == '\\'; ++depth) {
        TVarNode* node = z.FindVisible(std::string_view(name).substr(1));
        if (!node) break;
        name = node->value.str();
    }
    const ImportedFunction* imported = z.importedFunction(LowerText(name));
    if (!imported || imported->signature.empty()) return; // its `lod` line has not run yet

    const ImportedFunction& function = *imported;
    size_t count = function.signature.size() - 1;
    if (c.frame.mainStack.size() < count) {
        z.ReportError(SJIS("DLL呼び出しエラー"));
        return;
    }
    // The arguments were pushed last first: the first value taken is the last one.
    std::vector<Value> arguments(count);
    for (size_t i = count; i-- > 0;) arguments[i] = c.frame.mainStack.takeFront();

    std::string out;
    if (!Call(function, arguments, out)) {
        z.ReportError(SJIS("DLL呼び出しエラー"));
        return;
    }
    c.frame.result.append(out);
}

} // namespace

void TZelmont::registerImport(std::string_view name) {
    imports_.erase(LowerText(name));
    commands_.Register(name, "", Cmd_DllCall);
}

void TZelmont::importFunction(std::string_view name, const std::string& library,
                              const std::string& signature) {
    void* handle = profile_.sharedLibraries ? OpenLibrary(library) : nullptr;
    if (!handle) {
        ReportError(FormatMessage(SJIS("DLL`%s`が見つかりません。"), {library}));
        return;
    }
    void* address = dlsym(handle, std::string(name).c_str());
    if (!address) {
        ReportError(FormatMessage(SJIS("DLL`%s`の関数`%s`が見つかりません。"), {library, name}));
        return;
    }
    // The first item of a name wins; a later `lod` of it still registers.
    imports_.emplace(LowerText(name), ImportedFunction{handle, address, signature});
    // Imported functions take their arguments by value.
    commands_.Register(name, std::string(signature.empty() ? 0 : signature.size() - 1, 'n'), Cmd_DllCall);
    touchTables();
}

} // namespace velloc
