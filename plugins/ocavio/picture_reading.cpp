/*
 * Builds the Ocavio request reader. ReadPictureRequest hands ReadPlaceRequest the viewing verbs,
 * the sending verbs and the picture words. Read wraps it for the reader table: it marks a taken
 * request "picture" and passes the recipient name on.
 */
#include "picture_reading.h"

#include "request_words.h"

namespace {

const std::vector<const char*> kViewingVerbs = requestwords::WithAskingVerbs({"see", "show"}, false, true);
// ("show me a picture of the house": the picture shown is one sent.)
const std::vector<const char*> kSendingVerbs = requestwords::WithAskingVerbs({"send", "take", "show"}, true, true);
// These are the media words: a sending verb joined to one of them takes the request, and so does
// one of them asked for alone.
const char* const kPictureWords[] = {"image", "picture", "video"};

#define READER_ROW(word, label) {word, label},
const RequestRow kRows[] = {OCAVIO_ACTION_ROWS(READER_ROW)};

// The two leading ints are ignored; only the links decide whether the request is taken.
bool Read(int, int, const std::vector<WordLinkage>* links, RequestReading& reading)
{
    if (!ReadPictureRequest(links, reading.m_strRecipient))
        return false;
    reading.m_strReading = "picture";
    return true;
}

} // namespace

bool ReadPictureRequest(const std::vector<WordLinkage>* links, CString& recipient)
{
    return ReadPlaceRequest(links, MakeWordList(kViewingVerbs), MakeWordList(kSendingVerbs), MakeWordList(kPictureWords),
                            recipient);
}

extern const PluginRequestReader kOcavioReader = {"Ocavio", kRows, static_cast<int>(sizeof(kRows) / sizeof(kRows[0])),
                                                  Read};
