/*
 * Reads a date or time request from the links of its parse and maps the object word to its index
 * in kObjects, which decides whether a date or a time answer is given. FindTimeObject serves the
 * module's action directly, and ReadTimeRequest wraps it for the reader table, recording "date" or
 * "time" as the reading.
 */
#include "time_reading.h"

#include "request_words.h"

namespace {

const std::vector<const char*> kVerbs = requestwords::WithAskingVerbs({"show", "what", "see"}, true, true);
// The order matters: from index 2 on the request is for the date.
const char* const kObjects[] = {"time", "clock", "date", "day", "month", "calendar"};
const int kVerbCount = static_cast<int>(kVerbs.size());
const int kObjectCount = static_cast<int>(sizeof(kObjects) / sizeof(kObjects[0]));

// The action rows, all naming the one export.
#define READER_ROW(word, label) {word, label},
const RequestRow kRows[] = {HOROLUX_ACTION_ROWS(READER_ROW)};

bool ReadTimeRequest(int, int, const std::vector<WordLinkage>* links, RequestReading& reading)
{
    int object = FindTimeObject(links);
    if (object < 0)
        return false;
    reading.m_strReading = IsDateObject(object) ? "date" : "time";
    return true;
}

} // namespace

int FindTimeObject(const std::vector<WordLinkage>* links)
{
    if (!links)
        return -1;
    // An "O" link from an asking verb to an object word comes first; failing that, an object word
    // standing alone.
    int at = requestwords::FindAskingLink(links, "O", kVerbs.data(), kVerbCount, kObjects, kObjectCount);
    if (at < 0)
        at = requestwords::NamedAlone(links, kObjects, kObjectCount);
    // Checks that the index is inside the vector before the link is read.
    if (at < 0 || at >= static_cast<int>(links->size()))
        return -1;
    // Gives the object's index in kObjects: "calendar", for example, gives 5, which IsDateObject
    // counts as a date.
    return CompareLinkWord(&(*links)[static_cast<size_t>(at)], kObjects, kObjectCount, 0, 1);
}

extern const PluginRequestReader kHoroluxReader = {
    "Horolux", kRows, static_cast<int>(sizeof(kRows) / sizeof(kRows[0])), ReadTimeRequest};
