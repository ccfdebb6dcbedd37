/*
 * Reads a file request. ReadFileRequest finds the trigger's object and rejects a bare object that
 * is not plainly a name. It then searches the name labels in order for the file name, falling back
 * to the bare object itself, and takes the recipient. ReadForTable packs the result for the
 * phrasing table as a number, the name and the recipient.
 */
#include "file_reading.h"

#include "request_words.h"

using namespace requestwords;

namespace {

const char* const kObjectWords[] = {"file", "doc"};
// Order matters: the first label with a link from a name word wins, and later labels are not
// tried.
const char* const kNameLabels[] = {"Jp", "PARW", "Ex", "FOL", "NAM"};
const std::vector<const char*> kNameWords =
    WithAskingVerbs({"send", "show", "doc", "file", "named", "called", "name"}, true, true);

bool ReadForTable(int, int linkIndex, const WordLinkageList* links, RequestReading& reading)
{
    FileReading file;
    // ReadFileRequest may succeed with no file name, but the table reader does not take such a
    // request.
    if (!ReadFileRequest(linkIndex, links, file) || file.m_strFileName.IsEmpty())
        return false;
    reading.m_strReading.Format("%d", file.Number());
    reading.m_strFilters = file.m_strFileName;
    reading.m_strRecipient = file.m_strRecipient;
    return true;
}

} // namespace

bool ReadFileRequest(int linkIndex, const WordLinkageList* links, FileReading& reading)
{
    CString written;
    CString object = ObjectOfTrigger(kFileRows, kFileRowCount, linkIndex, links, &written);
    if (object.IsEmpty())
        return false;
    const WordLinkage* trigger = LinkAt(links, linkIndex);
    // The object's word index is whichever side of the trigger link carries the written word.
    const int objectAt = trigger->m_strRightWord == written ? trigger->m_nRightIndex : trigger->m_nLeftIndex;
    const bool bare = !BeginsWithAny(object, kObjectWords, Count(kObjectWords));
    if (bare && !PlainlyNamed(links, objectAt, written))
        return false;

    reading.m_strFileName.Empty();
    int found = -1;
    for (const char* label : kNameLabels) {
        int side = 0, word = 0;
        found = FindLinkage(links, label, kNameWords.data(), static_cast<int>(kNameWords.size()), 1, 0, side, word,
                            0, -1);
        if (found >= 0)
            break;
    }
    if (found >= 0) {
        const WordLinkage* link = LinkAt(links, found);
        // When a "J" link chains from the found link's right word, it replaces that link, so the
        // name is read one step further along.
        if (const WordLinkage* next = LinkAt(links, FindChainedLinkage(links, link->m_nRightIndex, "J", 1)))
            link = next;
        // A word that only stands where a name could ("the file tonight")
        // names no file.
        int at = link->m_nRightIndex;
        const CString name = TakenName(links, *link, true, &at);
        if (PlainlyNamed(links, at, name))
            reading.m_strFileName = WordAsWritten(name);
    } else if (bare) {
        // "Send me "C:\a.txt"", "Send me (C:\a.txt)", "Send me C:\a.txt": the
        // object is the file's name itself.
        reading.m_strFileName = WordAsWritten(written);
    }
    reading.m_strRecipient = RecipientName(links);
    return true;
}

extern const PluginRequestReader kParcavoReader = {"Parcavo", kFileRows, kFileRowCount, ReadForTable};
