// Files an answer shows in a desktop message window. The window keeps
// pointing at its files after the request is done, while the temporary files
// of a read are removed once the read is over: the window's files are kept in
// the program's "Temporary Files" folder, which the program empties when it
// starts.
#pragma once

#include "fx/fx.h"

class CZLMMapiFile;

// Moves (or, with move false, copies) each file of the list into the
// "Temporary Files" folder under installDir, under a fresh name that ends in
// the file's own name, and points the list at the kept files. False when a
// file could not be kept (its entry then points where it was).
bool KeepFilesForDesktop(CZLMMapiFile& files, const CString& installDir, bool move);
