// A long run of a windowed program that makes and frees forms and buttons
// and fires their events: the objects, the native windows and the memory
// come back to where they were.
#include <QApplication>
#include <fstream>
#include <unistd.h>

#include "tests/window/WindowClassTestSupport.h"
#include "windowclasses/WindowClass.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// The resident memory of this process in bytes.
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

class Soak : public WindowClassTest {};

TEST_F(Soak, MakingAndFreeingWindowsWithEventsKeepsMemoryFlat) {
    WindowedRun run("hits = 0\n"
                    "function soakround() {\n"
                    "  var f = CForm.create()\n"
                    "  f.caption = \"soak\"\n"
                    "  f.onclick = {\n    hits = hits + 1\n  }\n"
                    "  var b = CButton.create()\n"
                    "  b.text = \"押す\"\n"
                    "  b.setrect(5, 5, 80, 24)\n"
                    "  b.onclick = {\n    hits = hits + 1\n  }\n"
                    "  sendmessage(b.handle, 245, 0, 0)\n"
                    "  sendmessage(b.handle, 245, 0, 0)\n"
                    "  f.free()\n"
                    "  b.free()\n"
                    "}\n");
    ErrorCatcher errors;
    run.run();
    auto& interpreter = run.interpreter();
    const size_t objects = interpreter.system().instances.size();
    const size_t topLevels = QApplication::topLevelWidgets().size();
    // The handlers of freed controls leave the classes' event tables.
    auto tableSize = [&](const char* cls) {
        auto* descriptor = dynamic_cast<TZel_WindowClass*>(interpreter.classes().findClass(cls));
        return descriptor ? descriptor->events.size() : size_t{999999};
    };
    const size_t formHandlers = tableSize("CForm"), buttonHandlers = tableSize("CButton");
    auto rounds = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(interpreter.InvokeFunction("soakround", {}).completed) << "round " << i;
            QApplication::processEvents();
        }
    };
    rounds(300); // warm-up: Qt's caches, fonts, the first allocations
    const size_t before = ResidentBytes();
    rounds(3000);
    const size_t after = ResidentBytes();
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(run.var("hits"), std::to_string(2 * 3300));
    EXPECT_EQ(interpreter.system().instances.size(), objects);
    EXPECT_EQ(tableSize("CForm"), formHandlers);
    EXPECT_EQ(tableSize("CButton"), buttonHandlers);
    EXPECT_EQ(mainWindow()->findChildren<QWidget*>().size(), 0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevels);
#if !defined(__SANITIZE_ADDRESS__)
    // Freed memory stays in AddressSanitizer's quarantine, so the figure
    // means something only in the plain build.
    EXPECT_LT(after, before + (size_t{8} << 20)) << "grew from " << before << " to " << after << " bytes";
#else
    (void)before;
    (void)after;
#endif
}

} // namespace
