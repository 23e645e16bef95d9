#pragma once
// Numbered dialogs 0 to 31 built of the platform's standard controls.

#include "frame/task/task.h"
#include "platform/platform.h"

#include <string>

namespace zepra {

void DIALOG(Task& task, int number, int x, int y, int w, int h, const std::string& caption,
            platform::DWORD style);
// Adds a control to the current dialog (or, with none, to the current output window).
void CONTROL(Task& task, const std::string& text, int id, const std::string& class_name,
             platform::DWORD style, int x, int y, int w, int h);
void SHOWDIALOG(Task& task, int number);
void CLOSEDIALOG(Task& task, int number);
// The first control of dialog `number` with the id, or 0 (no error) when there is none.
platform::HWND DLGITEM(Task& task, int number, int id);
// Gives dialog number `number` a fill colour (0: none); the brush belongs to the number.
void DLGFILL(Task& task, int number, platform::DWORD colour);
platform::LRESULT SENDMSG(Task& task, platform::HWND window, platform::UINT message,
                          platform::WPARAM wparam, platform::LPARAM lparam);

// The copy a text gets before it is handed to the platform: its first 240 characters.
std::string platform_text(const std::string& text);
// The dialog number (0 to 32) whose window is `hwnd`, or -1.
int dialog_number(const Task& task, platform::HWND hwnd);
// Destroys every dialog 0 to 31 and deletes every fill brush (termination).
void close_all_dialogs(Task& task);

}  // namespace zepra
