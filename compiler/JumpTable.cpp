/*
 * Keeps the books on buffers and labels. NewBuffer hands out buffer ids that index placements_.
 * Append and Place record where a buffer ended up. NewLabel writes a marker line, a 0x01 byte
 * followed by the label id, into a buffer. Labels are closed through the open_ stack as the
 * compiler leaves each construct. Resolve runs last: it takes a label's target (for break and
 * continue, one of its referenced label's targets) and follows the buffer's placements up to a
 * line of the finished list, so every Append and Place must come before it.
 */
#include "compiler/JumpTable.h"

#include "base/CodeLine.h"

#include <algorithm>

namespace velloc {

CodeBuf TJumpBackPatch::NewBuffer() {
    CodeBuf b;
    // The id is this buffer's index into placements_, filled in later by Append or Place.
    b.id = static_cast<int>(placements_.size());
    b.tracker = tracker_;
    placements_.push_back({});
    return b;
}

void TJumpBackPatch::Append(CodeBuf& into, const CodeBuf& from, int count) {
    if (count < 0 || count > from.Size()) count = from.Size();
    if (from.id >= 0) placements_[from.id] = {into.id, into.Size()};
    // Syncing first gives into's own pending lines their spots now, before from's lines follow
    // them.
    into.SyncSpots();
    into.lines.insert(into.lines.end(), from.lines.begin(), from.lines.begin() + count);
    const size_t known = std::min(from.spots.size(), static_cast<size_t>(count));
    into.spots.insert(into.spots.end(), from.spots.begin(),
                      from.spots.begin() + static_cast<std::ptrdiff_t>(known));
    // Lines of `from` that have no spot yet take from's current position.
    into.spots.resize(into.lines.size(), from.Here());
}

void TJumpBackPatch::Place(int id, int line) {
    if (id >= 0) placements_[id] = {-1, line};
}

int TJumpBackPatch::NewLabel(LabelKind kind, int depth, bool conditional, CodeBuf* out, bool open) {
    int id = static_cast<int>(labels_.size());
    Label l{kind, depth, conditional, {}, {}, {}, -1, -1, 0};
    if (out) {
        l.markerBuffer = out->id;
        l.markerIndex = out->Size();
        std::string marker(1, '\x01');
        marker.append(std::to_string(id));
        out->Add(marker);
    }
    labels_.push_back(l);
    if (open) open_.push_back(id);
    return id;
}

void TJumpBackPatch::CloseLabel(int label, JumpTarget target) {
    labels_[label].target = target;
    auto it = std::find(open_.begin(), open_.end(), label);
    // Erasing from the label to the end also pops every label opened after it.
    if (it != open_.end()) open_.erase(it, open_.end());
}

void TJumpBackPatch::CloseIfEnds(JumpTarget target, int depth) {
    while (!open_.empty()) {
        Label& l = labels_[open_.back()];
        // Stops at the first label that is not an "if end" of this depth, so outer ifs stay open.
        if (l.kind != LabelKind::IfEnd || l.depth != depth) break;
        l.target = target;
        open_.pop_back();
    }
}

int TJumpBackPatch::FindEnclosing(bool withSwitch) const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
        LabelKind k = labels_[*it].kind;
        // A function anchor ends the search, so a break inside a function body never finds a loop
        // outside it.
        if (k == LabelKind::Func) return -1;
        if (k == LabelKind::While || k == LabelKind::For || k == LabelKind::Foreach || k == LabelKind::Loop ||
            (withSwitch && k == LabelKind::Switch))
            return *it;
    }
    return -1;
}

int TJumpBackPatch::absolute(JumpTarget t) const {
    if (!t.Known()) return -1;
    int line = t.index;
    int id = t.buffer;
    for (size_t guard = 0; guard <= placements_.size(); ++guard) {
        const Placement& p = placements_[id];
        if (p.offset < 0) return -1;
        line += p.offset;
        if (p.parent < 0) return line;
        id = p.parent;
    }
    return -1;
}

std::string TJumpBackPatch::Resolve(const std::string& marker) const {
    size_t id = std::stoul(marker.substr(1));
    const Label& l = labels_[id];
    JumpTarget t = l.target;
    // A continue takes the continue target of the label it refers to. A break takes a switch's
    // break target, or any other label's own target.
    if (l.reference >= 0) {
        const Label& loop = labels_[l.reference];
        if (l.kind == LabelKind::Continue)
            t = loop.continueTarget;
        else
            t = loop.kind == LabelKind::Switch ? loop.breakTarget : loop.target;
    }
    int n = absolute(t);
    if (n < 0) n = absolute({l.markerBuffer, l.markerIndex + 1}); // never closed: fall through
    return line::Jump(l.conditional, n);
}

} // namespace velloc
