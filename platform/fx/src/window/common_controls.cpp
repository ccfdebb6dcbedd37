// Loading the common controls when the first window that may hold one is
// made, not with the program.
#include "window_state.h"

#include <commctrl.h>

#include <cstring>

namespace fx::win {

void LoadCommonControls()
{
    static const bool loaded = [] {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS |
                                                    ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
        return ::InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)loaded;
}

void LoadCommonControlsFor(LPCDLGTEMPLATE lpTemplate)
{
    if (!lpTemplate)
        return;
    // An extended template starts with its version 1 and 0xFFFF; its count
    // of controls follows the help id and both styles. A plain template
    // counts them after its two styles.
    const auto* bytes = reinterpret_cast<const unsigned char*>(lpTemplate);
    WORD version = 0;
    WORD signature = 0;
    std::memcpy(&version, bytes, sizeof version);
    std::memcpy(&signature, bytes + 2, sizeof signature);
    WORD controls = 0;
    if (version == 1 && signature == 0xFFFF)
        std::memcpy(&controls, bytes + 16, sizeof controls);
    else
        std::memcpy(&controls, bytes + 8, sizeof controls);
    if (controls != 0)
        LoadCommonControls();
}

} // namespace fx::win
