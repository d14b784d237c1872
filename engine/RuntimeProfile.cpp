/*
 * Keeps commands in the order added and lets a later entry of the same case-folded name take over
 * from an earlier one. hideable searches from the back, commands() keeps only each name's last
 * entry, and setClass overwrites a matching class in place.
 */
#include "engine/RuntimeProfile.h"

#include "engine/TextHelpers.h"

namespace velloc {

std::string CommandEntry::registrationName(int i) const {
    std::string registered(name);
    // Only an overloaded entry gets the suffix, the count of its signature's kinds: kinds "nv"
    // gives "inc:2".
    if (overloaded()) {
        registered.push_back(':');
        registered.append(std::to_string(signatures[i].kinds.size()));
    }
    return registered;
}

void RuntimeProfile::addCommands(std::span<const CommandEntry> family, bool hideable) {
    // The entry is copied, so the hideable flag is set without touching the caller's family.
    for (CommandEntry entry : family) {
        entry.hideable = hideable;
        commands_.push_back(entry);
    }
}

void RuntimeProfile::setClass(LibraryClassEntry entry) {
    std::string folded = LowerText(entry.name);
    for (LibraryClassEntry& known : classes_) {
        if (LowerText(known.name) != folded) continue;
        known = std::move(entry);
        return;
    }
    classes_.push_back(std::move(entry));
}

bool RuntimeProfile::hideable(std::string_view name) const {
    std::string folded = LowerText(name);
    for (auto it = commands_.rbegin(); it != commands_.rend(); ++it)
        if (LowerText(it->name) == folded) return it->hideable;
    return false;
}

std::vector<CommandEntry> RuntimeProfile::commands() const {
    std::vector<CommandEntry> out;
    out.reserve(commands_.size());
    for (size_t i = 0; i < commands_.size(); ++i) {
        std::string folded = LowerText(commands_[i].name);
        bool replacedLater = false;
        // An entry survives only if no later entry folds to its name: "Trim" then "trim" keeps
        // just the second.
        for (size_t j = i + 1; j < commands_.size() && !replacedLater; ++j)
            replacedLater = LowerText(commands_[j].name) == folded;
        if (!replacedLater) out.push_back(commands_[i]);
    }
    return out;
}

} // namespace velloc
