#include "engine/SourceMap.h"

namespace velloc {

void SourceMap::follow(const std::vector<size_t>& origins) {
    std::vector<SourceSpot> kept;
    kept.reserve(origins.size());
    for (size_t from : origins) kept.push_back(from < lines.size() ? lines[from] : SourceSpot{});
    lines = std::move(kept);
}

std::string DescribeLine(const ProgramOrigin& origin, int64_t line) {
    const SourceMap& map = origin.map;
    if (!map.empty()) {
        if (line >= 0 && static_cast<uint64_t>(line) < map.lines.size()) {
            const SourceSpot& spot = map.lines[static_cast<size_t>(line)];
            if (spot.file >= 0 && static_cast<size_t>(spot.file) < map.files.size())
                return map.files[static_cast<size_t>(spot.file)] + ":" + std::to_string(spot.line);
        }
        // A line the source does not account for (a class header, code added
        // while running): the source file alone.
        return map.files.empty() ? origin.fileName : map.files.front();
    }
    return origin.fileName + ":" + std::to_string(line + 1);
}

} // namespace velloc
