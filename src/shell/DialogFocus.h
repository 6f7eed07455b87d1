#pragma once

// Without a window manager nobody gives the keyboard back when a modal
// dialog closes (a message, a file or printer dialog): the window that was
// active when it opened takes it back, and with it the control that had the
// focus there. Installed once for the application.
void ReturnFocusAfterDialogs();
