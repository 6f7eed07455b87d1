#pragma once

class QWidget;

// Every window of the program inside the screen it shows on, its frame
// included: no larger than the screen's free area (the panels left out),
// down to the window's own minimum, and moved in where it would pass an
// edge, when it first shows and whenever it grows (the printer setup's
// options opened). A window opened over another is centred on it.
// Installed once for the application.
void KeepWindowsOnScreen();

// The same for one window, now.
void FitOnScreen(QWidget* window);
