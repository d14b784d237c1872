/*
 * Queries the runtime registry by window class. WindowedRuntimeRunning checks the marker of the
 * entry found, and CloseWindowedRuntimes counts close requests that succeeded.
 */
#include "editor/RuntimeWindows.h"

#include "platform/RuntimeRegistry.h"

namespace velloc {

bool WindowedRuntimeRunning() {
    std::optional<RuntimeEntry> found = FindRuntime(kRuntimeWindowClass);
    return found.has_value() && found->marker == kRuntimeWindowMarker;
}

int CloseWindowedRuntimes() {
    int sent = 0;
    for (const RuntimeEntry& entry : EnumerateRuntimes(kRuntimeWindowClass))
        if (RequestClose(entry)) ++sent;
    return sent;
}

} // namespace velloc
