// What the help reply says beside its list of plug-ins: the rules a request
// by mail must keep, and the plug-ins that are switched off.
#pragma once

#include "fx/fx.h"

#include <vector>

// myName: the assistant's name; switchedOff: "name (what it does)" of each
// plug-in that is off, in load order.
CString HelpFactsText(const CString& myName, const std::vector<CString>& switchedOff);
