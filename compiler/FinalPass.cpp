// The final pass: lays out the finished code list (class blocks, function
// header, "hed:<N>", main program, function bodies, method bodies), places
// every body so that its line numbers are known, and replaces the jump markers.
#include "compiler/CompilerCore.h"

#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

#include <deque>

namespace velloc {

namespace {

std::string num(int n) {
    return std::to_string(n);
}

std::string visibilityText(int v) {
    return v == 1 ? "prv" : v == 2 ? "ptd" : "pbc";
}

std::string flagsText(int flags) {
    std::string s;
    if (flags & kStatic) s += 's';
    if (flags & kAbstract) s += 'a';
    if (flags & kFinal) s += 'f';
    return s;
}

} // namespace

void TCompilerCore::finalPass(CodeBuf& main, std::vector<std::string>& result) {
    main.Add("ujp:close");
    int offset = main.Size();
    std::vector<const CodeBuf*> bodies;

    std::vector<std::string> header;
    for (const TCmdTable::Entry& e : functions_.Entries()) {
        if (e.hasBody) {
            header.push_back("pos:" + num(offset));
            header.push_back("sys:" + e.key);
            jumps_.Place(e.body.id, offset);
            offset += e.body.Size();
            bodies.push_back(&e.body);
        } else if (e.imported) {
            header.push_back("pos:-1");
            header.push_back("sys:" + LowerText(e.key));
        } else {
            errors.AddError(0, FormatMessage(SJIS("宣言部のみで実行部がありません。`%s`"), {e.key}));
        }
    }

    std::vector<std::string> classBlocks;
    std::deque<CodeBuf> generated;
    for (auto& cls : classes_.Items()) {
        if (cls->library) continue;
        classBlocks.push_back("str:" + cls->parent);
        classBlocks.push_back("arg:0");
        classBlocks.push_back("obj:" + cls->name);
        for (auto& m : cls->members.Items()) {
            if (m->kind == "fld") {
                classBlocks.push_back("fld:" + visibilityText(m->visibility) + "," + m->name + "," +
                                      flagsText(m->flags));
            } else if (m->kind == "property") {
                classBlocks.push_back("prp:" + visibilityText(m->visibility) + "," + m->name + "," +
                                      flagsText(m->flags));
            } else if (m->hasBody) {
                classBlocks.push_back("pos:" + num(offset));
                classBlocks.push_back("sys:" + visibilityText(m->visibility) + "," + m->kind + "," + m->name +
                                      "," + num(m->argCount) + "," + flagsText(m->flags));
                jumps_.Place(m->body.id, offset);
                offset += m->body.Size();
                bodies.push_back(&m->body);
            } else {
                errors.AddError(0,
                                FormatMessage(SJIS("実行部が見つかりません。`%s.%s`"), {cls->name, m->name}));
            }
        }
        if (!cls->hasConstructor) {
            classBlocks.push_back("pos:" + num(offset));
            classBlocks.push_back("sys:pbc,constructor,create,0,");
            CodeBuf& body = generated.emplace_back();
            body.Add("arg:null");
            body.Add("ujp:return");
            offset += body.Size();
            bodies.push_back(&body);
        }
        classBlocks.push_back("hed:close");
    }

    result = classBlocks;
    result.insert(result.end(), header.begin(), header.end());
    result.push_back("hed:" + num(static_cast<int>(result.size()) + 1));
    const size_t bodyStart = result.size();
    result.insert(result.end(), main.lines.begin(), main.lines.end());
    for (const CodeBuf* b : bodies) result.insert(result.end(), b->lines.begin(), b->lines.end());
    for (size_t i = bodyStart; i < result.size(); ++i)
        if (TJumpBackPatch::IsMarker(result[i])) result[i] = jumps_.Resolve(result[i]);
}

} // namespace velloc
