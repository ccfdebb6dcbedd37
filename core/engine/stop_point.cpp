#include "stop_point.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

void StopForTestIfAsked(const char* step)
{
    char asked[64];
    const DWORD n = ::GetEnvironmentVariableA("VINDALEX_TEST_STOP", asked, sizeof asked);
    if (n == 0 || n >= sizeof asked)
        return;
    int nth = 1;
    if (char* hash = std::strchr(asked, '#')) {
        *hash = '\0';
        nth = std::atoi(hash + 1);
    }
    if (std::strcmp(asked, step) != 0)
        return;
    static int reached = 0;  // one step is asked for per run
    if (++reached < nth)
        return;
    // No destructor, no flush of the program's own: what a kill leaves.
    ::TerminateProcess(::GetCurrentProcess(), 86);
}
