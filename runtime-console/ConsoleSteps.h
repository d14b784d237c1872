// The compile, optimize and save steps of the console driver.
#pragma once

#include <string>
#include <vector>

namespace velloc {

void CompileSource(const std::string& file, const std::string& executableDirectory,
                   std::vector<std::string>& codeList);
void OptimizeCodeList(std::vector<std::string>& codeList);
// The source file name with its extension replaced by ".cvl".
std::string CompiledFileName(const std::string& source);

} // namespace velloc
