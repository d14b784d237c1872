// `sendmessage` to windows of this process: the common window messages
// mapped onto the widget with that identity. WM_CLOSE closes it as the user
// would, WM_SETTEXT sets its text (a top-level window's caption),
// WM_GETTEXTLENGTH gives the length of its text in bytes (Shift-JIS),
// BM_CLICK clicks a button (its handler runs inside the call),
// WM_LBUTTONDOWN and WM_LBUTTONUP press and release the left button at the
// point lparam holds (x in the low word, y in the high word). Any other
// message, and a window that is not one of ours, gives 0.
#pragma once

#include <cstdint>
#include <string>

namespace velloc {

inline constexpr int32_t kWM_SETTEXT = 0x000C;
inline constexpr int32_t kWM_GETTEXTLENGTH = 0x000E;
inline constexpr int32_t kWM_CLOSE = 0x0010;
inline constexpr int32_t kBM_CLICK = 0x00F5;
inline constexpr int32_t kWM_LBUTTONDOWN = 0x0201;
inline constexpr int32_t kWM_LBUTTONUP = 0x0202;

// lparam is the argument's text: a number for the button messages, the new
// text for WM_SETTEXT.
int64_t SendWindowMessage(int32_t window, int32_t message, int64_t wparam, const std::string& lparam);

} // namespace velloc
