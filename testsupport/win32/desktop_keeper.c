/* Holds the test session's Wine desktop open for as long as the session runs.
   Without a program attached to it, Wine closes the desktop (and its
   explorer) a few seconds after the last window program ends, and starts it
   again for the next one; a test program starting while it closes can fail
   to make windows, or to start at all. This program attaches to the desktop,
   shows nothing and waits; the session's end (wineserver -k) ends it. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show)
{
    (void)instance;
    (void)previous;
    (void)command_line;
    (void)show;
    GetDesktopWindow();
    for (;;)
        Sleep(INFINITE);
    return 0;
}
