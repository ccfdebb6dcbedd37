// Attachment names across Simple MAPI's ANSI texts. A name whose letters the
// code page lacks (CJK, fullwidth forms) cannot reach the caller whole; it is
// handed out under an ANSI name made distinct by a tag of the real name, and
// a file the caller attaches again under that name goes out under the real
// one, so that a forwarded attachment keeps its letters and two different
// names never become one.
#pragma once
#include <string>

namespace vxmail {

// The ANSI name a caller gets for an attachment named utf8 (safe on disk:
// what Windows does not allow in a name becomes "_").
std::string HandedOutName(const std::string& utf8);

// The UTF-8 name an attachment the caller names ansiName goes out under.
std::string SentName(const std::string& ansiName);

} // namespace vxmail
