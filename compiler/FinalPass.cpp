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
    // It is added before offset is read, so the first body is placed after this line.
    main.Add(line::Ujp(JumpForm::Close));
    // Offsets count from the first line of the main program. Each Pos line and Place call gets the
    // place where its body will stand after main and the bodies placed before it.
    int offset = main.Size();
    std::vector<const CodeBuf*> bodies;

    std::vector<std::string> header;
    // Each function with a body gets a Pos and Sys pair and a placement. An imported one gets Pos
    // -1 and its lowered key, with no body. Any other function gets only an error and no header
    // lines.
    for (const TCmdTable::Entry& e : functions_.Entries()) {
        if (e.hasBody) {
            header.push_back(line::Pos(offset));
            header.push_back(line::Sys(e.key));
            jumps_.Place(e.body.id, offset);
            offset += e.body.Size();
            bodies.push_back(&e.body);
        } else if (e.imported) {
            header.push_back(line::Pos(-1));
            header.push_back(line::Sys(LowerText(e.key)));
        } else {
            errors.AddError(0, FormatMessage(SJIS("宣言部のみで実行部がありません。`%s`"), {e.key}));
        }
    }

    std::vector<std::string> classBlocks;
    // A deque keeps references valid when more items are emplaced, so the pointers to generated
    // bodies pushed into `bodies` stay usable.
    std::deque<CodeBuf> generated;
    for (auto& cls : classes_.Items()) {
        // Library classes get no block and no bodies.
        if (cls->library) continue;
        classBlocks.push_back(line::Str(cls->parent));
        classBlocks.push_back(line::Arg());
        classBlocks.push_back(line::Obj(cls->name));
        for (auto& m : cls->members.Items()) {
            // Fields and properties get one declaration line each. Every other member with a body
            // gets a Pos and Sys pair, and the Sys line carries visibility, kind, name, argument
            // count and flags.
            if (m->kind == "fld") {
                classBlocks.push_back(
                    line::Fld({visibilityText(m->visibility), m->name, flagsText(m->flags)}));
            } else if (m->kind == "property") {
                classBlocks.push_back(
                    line::Prp({visibilityText(m->visibility), m->name, flagsText(m->flags)}));
            } else if (m->hasBody) {
                classBlocks.push_back(line::Pos(offset));
                classBlocks.push_back(line::Sys({visibilityText(m->visibility), m->kind, m->name,
                                                 num(m->argCount), flagsText(m->flags)}));
                jumps_.Place(m->body.id, offset);
                offset += m->body.Size();
                bodies.push_back(&m->body);
            } else {
                errors.AddError(0,
                                FormatMessage(SJIS("実行部が見つかりません。`%s.%s`"), {cls->name, m->name}));
            }
        }
        // A class without its own constructor gets a public zero-argument "create" constructor.
        // Its generated body is the two lines Arg(Null) and Ujp(Return), and it holds no markers,
        // so it needs no placement.
        if (!cls->hasConstructor) {
            classBlocks.push_back(line::Pos(offset));
            classBlocks.push_back(line::Sys({"pbc", "constructor", "create", "0", ""}));
            CodeBuf& body = generated.emplace_back();
            body.Add(line::Arg(ArgForm::Null));
            body.Add(line::Ujp(JumpForm::Return));
            offset += body.Size();
            bodies.push_back(&body);
        }
        classBlocks.push_back(line::HedClose());
    }

    result = classBlocks;
    result.insert(result.end(), header.begin(), header.end());
    // For example, 6 class lines and 4 header lines put 11 here: the zero-based index of the first
    // main-program line.
    result.push_back(line::Hed(static_cast<int64_t>(result.size()) + 1));
    const size_t bodyStart = result.size();
    result.insert(result.end(), main.lines.begin(), main.lines.end());
    for (const CodeBuf* b : bodies) result.insert(result.end(), b->lines.begin(), b->lines.end());
    // The header lines have no source line of their own.
    sourceMap.lines.assign(bodyStart, SourceSpot{});
    // Buffers are walked in the same order their lines went into result, so each spot lines up
    // with its line.
    std::vector<const CodeBuf*> buffers{&main};
    buffers.insert(buffers.end(), bodies.begin(), bodies.end());
    for (const CodeBuf* b : buffers) {
        // Recorded spots are copied up to the buffer's line count and the rest take the buffer's
        // current position. For example, 5 lines with 3 spots copy 3 spots and fill 2.
        const size_t known = std::min(b->spots.size(), b->lines.size());
        sourceMap.lines.insert(sourceMap.lines.end(), b->spots.begin(),
                               b->spots.begin() + static_cast<std::ptrdiff_t>(known));
        sourceMap.lines.resize(sourceMap.lines.size() + b->lines.size() - known, b->Here());
    }
    // Only body lines can hold markers. Resolving needs every Place above to have run, since
    // targets follow the placements.
    for (size_t i = bodyStart; i < result.size(); ++i)
        if (TJumpBackPatch::IsMarker(result[i])) result[i] = jumps_.Resolve(result[i]);
}

} // namespace velloc
