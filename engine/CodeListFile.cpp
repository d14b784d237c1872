/*
 * Moves code lists between memory and disk. ReadWholeFile loads a file's bytes, ReadCodeListFile
 * splits them into lines, WriteCodeListFile joins the lines with CR LF and writes them in one
 * block, and CompiledFileName derives the output name. Every failure to open, read or write
 * becomes a HostFailure that names the file.
 */
#include "engine/CodeListFile.h"

#include <cstdio>
#include <memory>

#include "engine/HostFailure.h"
#include "engine/TextHelpers.h"
#include "engine/Value.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace velloc {

std::string ReadWholeFile(const std::string& fileName) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(OsPath(fileName).c_str(), "rb"),
                                                      std::fclose);
    if (!f) throw HostFailure(FormatMessage(SJIS("ファイル`%s`を開けません。"), {fileName}));
    std::string data;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) data.append(buffer, n);
    if (std::ferror(f.get()))
        throw HostFailure(FormatMessage(SJIS("ファイル`%s`を読み込めません。"), {fileName}));
    return data;
}

std::vector<std::string> ReadCodeListFile(const std::string& fileName) {
    std::vector<std::string> lines;
    SplitLines(ReadWholeFile(fileName), lines);
    return lines;
}

void WriteCodeListFile(const std::string& fileName, const std::vector<std::string>& codeList) {
    std::string data;
    for (const auto& line : codeList) {
        data += line;
        data += "\r\n";
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(OsPath(fileName).c_str(), "wb"),
                                                      std::fclose);
    // The flush result is checked so that a buffered write error is reported here, because the
    // fclose run by the deleter has its result ignored.
    if (!f || std::fwrite(data.data(), 1, data.size(), f.get()) != data.size() || std::fflush(f.get()) != 0)
        throw HostFailure(FormatMessage(SJIS("ファイル`%s`に書き込めません。"), {fileName}));
}

std::string CompiledFileName(const std::string& source) {
    // A dot that lies before the part FileNamePart returns does not count as an extension: if that
    // part of "dir.v/prog" is "prog", the result is "dir.v/prog.cvl".
    size_t nameStart = source.size() - FileNamePart(source).size();
    size_t dot = source.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return source + ".cvl";
    return source.substr(0, dot) + ".cvl";
}

} // namespace velloc
