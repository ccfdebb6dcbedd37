// Replacing a small file of the program's folder as a whole: the new text is
// written aside, flushed (unless told not to) and moved over the file, so
// that a run cut short leaves the old file or the new one, never half of one.
#pragma once

#include <string>

#include "fx/fx.h"

// Writes text to path through path + ".tmp". False (and the old file as it
// was) when it could not be written. Unflushed, the new text outlives the
// program's end but not a power loss, which may leave the old file or none.
bool ReplaceWholeFile(const CString& path, const std::string& text, bool flush = true);
// The aside copy a write cut short may have left.
CString AsideOf(const CString& path);
