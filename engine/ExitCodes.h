// The exit codes both runtimes end with. A program that runs to its end exits
// with 0, or with the code the script gave `exit`.
#pragma once

namespace velloc {

// The host failed: a file that cannot be read, a damaged attached program.
inline constexpr int kExitHostFailure = 1;
// The source did not compile, or the optimizer refused the code list.
inline constexpr int kExitCompileFailed = 2;
// The program met a run-time error.
inline constexpr int kExitRuntimeError = 3;

// The runtimes' --help lists them thus (UTF-8).
inline constexpr const char* kExitCodesHelp =
    "終了コード: 0 正常終了、1 ホストの失敗 (読めないファイルなど)、\r\n"
    "            2 コンパイルまたは最適化の失敗、3 実行時エラー、exit(n) は n\r\n";

} // namespace velloc
