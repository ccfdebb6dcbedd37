// What each status icon of the caption strip tells, as its tool tip says it.
#pragma once

#include "fx/fx.h"

// The tip for the icon resource shown (mail, desktop toolbar, web pages).
CString CaptionIconTip(UINT iconId);
