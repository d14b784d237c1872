// The compile, optimize and save steps of the console driver.
#pragma once

#include <string>
#include <vector>

namespace velloc {

class RuntimeProfile;

void CompileSource(const std::string& file, const RuntimeProfile& profile,
                   std::vector<std::string>& codeList);
void OptimizeCodeList(std::vector<std::string>& codeList);
// The source file name with its extension replaced by ".cvl".
std::string CompiledFileName(const std::string& source);
// Builds the stand-alone program named by the third argument from this
// runtime's own file, the compiled program and the files after it; writes the
// builder's messages. False when no executable was written.
bool BuildStandAlone(int argc, char** argv);

} // namespace velloc
