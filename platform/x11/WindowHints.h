#pragma once

class QWindow;

// Asks the window manager to keep the window off the task bar and the pager. Works before the
// window is shown (the initial state) and after (a request to the window manager); without an X
// display it does nothing.
void KeepOffTaskBar(QWindow* window);
