#pragma once

#include <string>

namespace platform {

// Shows `text` in a modal message box and returns when it is dismissed. Main thread only.
// Mode threads keep playing while the box is open.
void MsgBox(const std::string& text);

// Tests: called instead of showing a box (empty: show for real).
void SetMsgBoxInterceptor(void (*interceptor)(const std::string& text));

}  // namespace platform
