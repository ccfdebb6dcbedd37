/*
 * Decides whether a parse asks for a place or a medium, and fills in the recipient. Three searches
 * are tried in order, and the first one that matches is enough.
 */
#include "place_request.h"

#include "request_words.h"

namespace {

const char* const kPlaces[] = {"house", "door", "office", "room", "hall", "corridor"};

} // namespace

bool ReadPlaceRequest(const std::vector<WordLinkage>* links, const WordList& senseVerbs, const WordList& sendVerbs,
                      const WordList& mediaWords, CString& recipient)
{
    // Emptied first so that a false return never leaves the caller a stale name, including the
    // return for null links.
    recipient.Empty();
    if (!links)
        return false;
    const WordList places = MakeWordList(kPlaces);
    if (requestwords::FindAskingLink(links, "O", senseVerbs.m_pWords, senseVerbs.m_nCount, places.m_pWords,
                                     places.m_nCount) < 0 &&
        requestwords::FindAskingLink(links, "O", sendVerbs.m_pWords, sendVerbs.m_nCount, mediaWords.m_pWords,
                                     mediaWords.m_nCount) < 0 &&
        requestwords::NamedAlone(links, mediaWords.m_pWords, mediaWords.m_nCount) < 0)
        return false;
    // The recipient is read only once one of the three shapes has matched.
    recipient = requestwords::RecipientName(links);
    return true;
}
