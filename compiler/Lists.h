// The operator stack of the expression compiler.
#pragma once

#include <string>
#include <vector>

namespace velloc {

// Operator stack of the expression compiler. Four precedence levels, tightest
// first: 0 "!" and unary minus (held as "n"), 1 "*" "/" "%" "&&" "<<" ">>" "&",
// 2 "+" "-" "||" "^" "|" "~", 3 the comparisons. Pushing an operator first pops
// every stacked operator of the same or a tighter level, so equal levels
// associate to the left.
class TCalcStack {
  public:
    static int Level(const std::string& op);
    // Pops what `op` displaces into `postfix` (each item followed by a blank),
    // then pushes `op`.
    void Push(const std::string& op, std::string& postfix);
    // Pops every operator of level <= `level` into `postfix`.
    void PopUpTo(int level, std::string& postfix);
    void PopAll(std::string& postfix);
    void Clear() { items_.clear(); }
    bool Empty() const { return items_.empty(); }

  private:
    static void write(const std::string& op, std::string& postfix);
    std::vector<std::string> items_;
};

} // namespace velloc
