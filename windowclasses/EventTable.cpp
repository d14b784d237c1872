/*
 * Keeps, per window class, the handler text for each control event under a string key made of the
 * control's identity and the event word. set inserts, replaces in place or removes; find looks a
 * key up; forget drops every key of one identity; lines lists them in insertion order. The
 * destructor asks the dispatcher to disconnect the table, so controls never reach a destroyed
 * table.
 */
#include "windowclasses/EventTable.h"

#include <algorithm>

#include "windowclasses/EventDispatcher.h"

namespace velloc {

std::string_view EventWordText(EventWord word) {
    switch (word) {
    case EventWord::Click:
        return "click";
    case EventWord::MouseDown:
        return "mousedown";
    case EventWord::MouseUp:
        return "mouseup";
    case EventWord::MouseMove:
        return "mousemove";
    case EventWord::Close:
        return "close";
    case EventWord::Change:
        return "change";
    case EventWord::KeyDown:
        return "keydown";
    case EventWord::KeyUp:
        return "keyup";
    }
    // A value outside the enumerators gives the empty word, so its key is the identity digits
    // alone.
    return "";
}

// Identity 12 with Click gives "12click".
std::string EventKey(int32_t identity, EventWord word) {
    return std::to_string(identity) + std::string(EventWordText(word));
}

TEventTable::~TEventTable() {
    DisconnectTable(*this);
}

void TEventTable::set(int32_t identity, EventWord word, std::string handler) {
    std::string key = EventKey(identity, word);
    // Linear search; replacing keeps the entry's position, so order stays that of first
    // assignment.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
    if (handler.empty()) {
        if (it != entries_.end()) entries_.erase(it);
    } else if (it != entries_.end()) {
        it->second = std::move(handler);
    } else {
        entries_.emplace_back(std::move(key), std::move(handler));
    }
}

const std::string* TEventTable::find(int32_t identity, EventWord word) const {
    // Identities of zero or below never match, even if set stored an entry for them.
    if (identity <= 0) return nullptr;
    std::string key = EventKey(identity, word);
    for (const auto& [k, handler] : entries_)
        if (k == key) return &handler;
    return nullptr;
}

void TEventTable::forget(int32_t identity) {
    const std::string prefix = std::to_string(identity);
    std::erase_if(entries_, [&](const auto& e) {
        const std::string& key = e.first;
        // The character after the prefix must not be a digit: forgetting 1 removes "1click" but
        // keeps "12click", whose next character is '2'.
        return key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
               !(key[prefix.size()] >= '0' && key[prefix.size()] <= '9');
    });
}

std::vector<std::string> TEventTable::lines() const {
    std::vector<std::string> out;
    for (const auto& [key, handler] : entries_) out.push_back(key + "=" + handler);
    return out;
}

} // namespace velloc
