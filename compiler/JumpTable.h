// Jump labels and the buffers that code is compiled into.
//
// Code is compiled into buffers: the main program, each function and method
// body, and smaller pieces (a for loop's step part, a code block, a
// sub-expression) that are later copied into an enclosing buffer. Each buffer
// has an id; when one is copied into another, or placed into the finished list,
// its position is recorded, so a line of any buffer can be turned into a line
// number of the finished body.
//
// A written label is a marker line in a buffer; the final pass replaces it by
// "jmp:<n>" or "ujp:<n>". Its target is a (buffer, index) pair, or it is
// derived from another label: a break lands on its loop's end (or after its
// switch), a continue on its loop's continue target.
#pragma once

#include <string>
#include <vector>

#include "engine/SourceMap.h"

namespace velloc {

// The source position that code being compiled now comes from: a file of the
// source map and the line counter of the scanner, less the lines that belong
// to other files (plug-ins read so far).
struct SourceTracker {
    const int* counter = nullptr;
    int file = -1;
    int base = 0;
    SourceSpot Here() const { return counter ? SourceSpot{file, *counter - base} : SourceSpot{}; }
};

struct CodeBuf {
    int id = -1;
    std::vector<std::string> lines;
    // Where each line came from. Line groups written straight into `lines`
    // get their spots at the buffer's next Add or Append (or at the end), when
    // the scanner is still on the statement that wrote them.
    std::vector<SourceSpot> spots;
    const SourceTracker* tracker = nullptr;

    void Add(std::string line) {
        lines.push_back(std::move(line));
        SyncSpots();
    }
    int Size() const { return static_cast<int>(lines.size()); }
    SourceSpot Here() const { return tracker ? tracker->Here() : SourceSpot{}; }
    void SyncSpots() {
        if (spots.size() > lines.size()) spots.resize(lines.size());
        spots.resize(lines.size(), Here());
    }
};

struct JumpTarget {
    int buffer = -1;
    int index = 0;
    bool Known() const { return buffer >= 0; }
};

enum class LabelKind {
    If,
    IfEnd,
    While,
    For,
    Loop,
    Foreach,
    Switch,
    Func,
    Case,
    Default,
    Break,
    Continue,
    Back
};

class TJumpBackPatch {
  public:
    // A new empty buffer with its own id, recording where its lines come from.
    CodeBuf NewBuffer();
    void SetTracker(const SourceTracker* tracker) { tracker_ = tracker; }
    // Copies `from` (its first `count` lines, all when negative) to the end of
    // `into`, remembering where it went.
    void Append(CodeBuf& into, const CodeBuf& from, int count = -1);
    // Records that buffer `id` starts at body line `line` of the finished list.
    void Place(int id, int line);

    // Creates a label; a written one puts its marker line into `out`. An open
    // label goes onto the open-label stack.
    int NewLabel(LabelKind kind, int depth, bool conditional, CodeBuf* out, bool open = true);
    // Pops `label` (and anything left above it) from the open-label stack.
    void CloseLabel(int label, JumpTarget target);
    // Pops and sets every "if end" label of `depth` at the top of the stack.
    void CloseIfEnds(JumpTarget target, int depth);
    void SetTarget(int label, JumpTarget target) { labels_[label].target = target; }
    void SetContinueTarget(int label, JumpTarget target) { labels_[label].continueTarget = target; }
    void SetBreakTarget(int label, JumpTarget target) { labels_[label].breakTarget = target; }
    // A break or continue label refers to the loop or switch it leaves.
    void SetReference(int label, int loopLabel) { labels_[label].reference = loopLabel; }

    // Innermost open loop (or, with `withSwitch`, switch) label, stopping at a
    // function body's anchor; -1 when there is none.
    int FindEnclosing(bool withSwitch) const;
    LabelKind Kind(int label) const { return labels_[label].kind; }

    static bool IsMarker(const std::string& line) { return !line.empty() && line[0] == '\x01'; }
    // The finished "jmp:<n>" or "ujp:<n>" line for a marker line.
    std::string Resolve(const std::string& marker) const;

  private:
    struct Label {
        LabelKind kind;
        int depth;
        bool conditional;
        JumpTarget target;
        JumpTarget continueTarget;
        JumpTarget breakTarget;
        int reference = -1;
        int markerBuffer = -1;
        int markerIndex = 0;
    };
    struct Placement {
        int parent = -1; // -1: placed in the finished list (or not at all)
        int offset = -1;
    };
    int absolute(JumpTarget t) const;

    std::vector<Label> labels_;
    std::vector<int> open_;
    std::vector<Placement> placements_;
    const SourceTracker* tracker_ = nullptr;
};

} // namespace velloc
