// The compile, optimize and save steps of the console driver.
#pragma once

#include <string>
#include <vector>

namespace velloc {

class RuntimeProfile;
struct SourceMap;
struct ProgramOrigin;

// False when the source did not compile (the diagnostics are written). The
// map gets where each line of the list came from.
bool CompileSource(const std::string& file, const RuntimeProfile& profile, std::vector<std::string>& codeList,
                   SourceMap& map);
// False when the optimizer found errors: they are written to the error stream
// as "file:line: message" and the list is emptied. Otherwise the origin's map
// follows the lines the optimizer kept.
bool OptimizeCodeList(std::vector<std::string>& codeList, ProgramOrigin& origin);
// Builds the stand-alone program named by the third argument from this
// runtime's own file, the compiled program and the files after it; writes the
// builder's messages. False when no executable was written.
bool BuildStandAlone(int argc, char** argv);

} // namespace velloc
