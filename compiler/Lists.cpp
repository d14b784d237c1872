/*
 * Converts infix operators to postfix text with a single stack. Push first writes out every
 * stacked operator whose level is not looser than the new one, and PopAll flushes the rest at the
 * end of an expression.
 */
#include "compiler/Lists.h"

namespace velloc {

int TCalcStack::Level(const std::string& op) {
    if (op == "!" || op == "n") return 0;
    if (op == "*" || op == "/" || op == "%" || op == "&&" || op == "<<" || op == ">>" || op == "&") return 1;
    if (op == "+" || op == "-" || op == "||" || op == "^" || op == "|" || op == "~") return 2;
    return 3;
}

void TCalcStack::write(const std::string& op, std::string& postfix) {
    // Unary minus is held as "n" and is written as "-".
    postfix += op == "n" ? "-" : op;
    postfix += ' ';
}

void TCalcStack::PopUpTo(int level, std::string& postfix) {
    // For "a + b * c", pushing "*" (level 1) pops only levels up to 1, so "+" (level 2) stays
    // below it and is written after "*".
    while (!items_.empty() && Level(items_.back()) <= level) {
        write(items_.back(), postfix);
        items_.pop_back();
    }
}

void TCalcStack::Push(const std::string& op, std::string& postfix) {
    PopUpTo(Level(op), postfix);
    items_.push_back(op);
}

void TCalcStack::PopAll(std::string& postfix) {
    while (!items_.empty()) {
        write(items_.back(), postfix);
        items_.pop_back();
    }
}

} // namespace velloc
