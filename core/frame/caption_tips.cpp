#include "caption_tips.h"

#include "resource.h"

CString CaptionIconTip(UINT iconId)
{
    switch (iconId) {
    case IDI_MAIL_ON: return "Mail: requests by mail are read (Options, page Mail)";
    case IDI_MAIL_OFF: return "Mail: requests by mail are not read (Options, page Mail)";
    case IDI_BAR_ON: return "Desktop toolbar: on (Options, page Keyboard)";
    case IDI_BAR_OFF: return "Desktop toolbar: off (Options, page Keyboard)";
    case IDI_WEB_FIRST: return "Web pages: off (Options, page WWW Server)";
    default: break;
    }
    // The web icons after the first: the assistant's pages (1), the private
    // site (2) and the public site (4), in the order the frame picks them.
    static const UINT kWebIcons[8] = {176, 177, 178, 181, 179, 180, 182, 183};
    for (int on = 1; on < 8; ++on) {
        if (kWebIcons[on] != iconId)
            continue;
        CString tip = "Web pages on:";
        if (on & 1)
            tip += " the assistant's";
        if (on & 2)
            tip += (on & 1) ? ", private site" : " private site";
        if (on & 4)
            tip += (on & 3) ? ", public site" : " public site";
        return tip + " (Options, page WWW Server)";
    }
    return CString();
}
