// The event table of a window class's descriptor: which handler text runs
// for which event of which control. A key is the control's identity in
// decimal followed by the event word ("12click"); an entry is the key and the
// handler text (compiled instruction lines, CR LF separated), kept in the
// order first assigned. Assigning the empty text removes the key's entry.
// Entries of freed controls stay; identities are never reused, so they never
// fire again.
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
    void set(int32_t identity, EventWord word, std::string handler);
    // The handler for the control's event, or null.
    const std::string* find(int32_t identity, EventWord word) const;
    // The entries in order, as "key=handler".
    std::vector<std::string> lines() const;
    size_t size() const { return entries_.size(); }

  private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

} // namespace velloc
