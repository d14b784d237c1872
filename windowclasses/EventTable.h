// The event table of a window class's descriptor: which handler text runs
// for which event of which control. A key is the control's identity in
// decimal followed by the event word ("12click"); an entry is the key and the
// handler text (compiled instruction lines, CR LF separated), kept in the
// order first assigned. Assigning the empty text removes the key's entry.
// A freed control's entries go with it (the dispatcher forgets them), so a
// program that keeps making and freeing controls keeps its tables small;
// identities are never reused, so no entry could fire for another control.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velloc {

// The event words of the event properties ("on" + word).
enum class EventWord { Click, MouseDown, MouseUp, MouseMove, Close, Change, KeyDown, KeyUp };
std::string_view EventWordText(EventWord word);

std::string EventKey(int32_t identity, EventWord word);

class TEventTable {
  public:
    TEventTable() = default;
    TEventTable(const TEventTable&) = delete;
    TEventTable& operator=(const TEventTable&) = delete;
    // Controls connected to the table stop reaching it.
    ~TEventTable();
    void set(int32_t identity, EventWord word, std::string handler);
    // The handler for the control's event, or null.
    const std::string* find(int32_t identity, EventWord word) const;
    // Removes every entry of the control.
    void forget(int32_t identity);
    // The entries in order, as "key=handler".
    std::vector<std::string> lines() const;
    size_t size() const { return entries_.size(); }

  private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

} // namespace velloc
