// Fuzz target: the regular-expression commands rematch, rereplace and resplit
// called as a program calls them. The input is the expression ("m/.../",
// "s/.../.../", "/.../" ...), a zero byte, then the text; without a zero byte
// the whole input is the expression and the text is empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/CallContext.h"
#include "engine/Zelmont.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velloc;
using namespace velloc::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t zero = input.find('\0');
    std::string_view expression = input.substr(0, zero);
    std::string_view text = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
    MemoryBudget budget;
    try {
        TZelmont interpreter({"hed:1"}, HarmlessProfile());
        for (const char* command : {"rematch", "rereplace", "resplit"}) {
            CommandBody body = interpreter.commands().Find(command).body;
            if (!body) Finding(std::string("no body for ") + command);
            TZelBase& frame = interpreter.frame();
            frame.mainStack.append(Value(std::string(expression))); // the last argument comes off first
            frame.mainStack.append(Value(std::string(text)));
            CallContext context(interpreter, frame, interpreter.system(), command);
            body(context);
            if (!frame.mainStack.empty()) Finding(std::string(command) + " left arguments on the stack");
            frame.result.clear();
        }
    } catch (const std::bad_alloc&) {
        if (!MemoryBudget::Exhausted()) throw;
    }
    return 0;
}
