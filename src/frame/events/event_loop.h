#pragma once
// The routing step and the event step: take at most one message without waiting, offer it to
// the open dialogs, dispatch it otherwise, then call the handler for the event kind.

#include "frame/task/task.h"
#include "platform/platform.h"

namespace zepra {

void PEEKEVENT(Task& task);
void ONMENU(Task& task);

// Steps 3 to 5 of PEEKEVENT for a message already taken: copy it into the event record,
// offer it to dialogs 0 to 32 in dialog mode, otherwise translate and dispatch it.
void route_message(Task& task, platform::MSG& msg);
// Step 6: mouse keys, the window number, and the repaint-mark rule.
void finish_routing(Task& task, const platform::MSG& msg);
// PEEKEVENT that tells whether it took a message.
bool peek_event(Task& task);
// Which handler slot an event kind calls, after the fallback to ON MESSAGE (may be null).
Handler handler_for(const Task& task, int kind);

}  // namespace zepra
