// Running windowed runtimes, as the editor sees them: each Velloc (and each
// stand-alone program built from it) publishes its main window, class
// "TVellocF" with the marker 2407, in the per-user runtime registry.
#pragma once

namespace velloc {

// A runtime's main window is found and carries the marker 2407.
bool WindowedRuntimeRunning();
// Sends a close request to every main window of class "TVellocF" (the
// marker is not looked at); the number of requests sent.
int CloseWindowedRuntimes();

} // namespace velloc
