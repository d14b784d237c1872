// CProcess: starts a program (or opens a document) through the process
// launcher and waits for it. The started program is independent of the
// object: freeing it, garbage collection and the end of the run leave the
// program running.
#pragma once

#include <memory>

#include "classlib/CObject.h"
#include "platform/Process.h"

namespace velloc {

class TZel_CProcess : public TZel_Object {
  public:
    TZel_CProcess();
};

class TObj_CProcess : public TObj_CObject {
  public:
    explicit TObj_CProcess(TZel_Object* descriptor) : TObj_CObject(descriptor) {}
    // Always present; without a process when nothing was started.
    std::unique_ptr<TProcess> launcher = std::make_unique<TProcess>();
};

// The class as a runtime profile lists it.
LibraryClassEntry CProcessClass();

} // namespace velloc
