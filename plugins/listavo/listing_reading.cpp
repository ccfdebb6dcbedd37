#include "listing_reading.h"

#include "request_words.h"

using namespace requestwords;

namespace {

const char* const kObjectWords[] = {"list", "folder", "director"};
// The third lists files, the others folders.
const char* const kKindWords[] = {"director", "folder", "file", "doc"};
const int kFileKind = 2;
const int kDocKind = 3;

bool ReadForTable(int, int linkIndex, const WordLinkageList* links, RequestReading& reading)
{
    ListingReading listing;
    if (!ReadListingRequest(linkIndex, links, listing))
        return false;
    reading.m_strReading.Format("%d", listing.Number());
    reading.m_strFilters = listing.m_strStartFolder + "|" + listing.m_strMask;
    reading.m_strRecipient.Empty();
    return true;
}

const WordLinkage* Chained(const WordLinkageList* links, int position, const char* label)
{
    return LinkAt(links, FindChainedLinkage(links, position, label, 1));
}

} // namespace

bool ReadListingRequest(int linkIndex, const WordLinkageList* links, ListingReading& reading)
{
    CString object = ObjectOfTrigger(kListingRows, kListingRowCount, linkIndex, links);
    if (!BeginsWithAny(object, kObjectWords, Count(kObjectWords)))
        return false;

    const WordLinkage* kind = nullptr;
    int kindWord = -1;
    for (size_t i = 0; links && i < links->size() && !kind; ++i) {
        const WordLinkage& link = (*links)[i];
        if (!BeginsWith(link.m_strLinkLabel, "FOL"))
            continue;
        CString left = link.m_strLeftWord, right = link.m_strRightWord;
        left.MakeLower();
        right.MakeLower();
        for (int w = 0; w < Count(kKindWords) && !kind; ++w) {
            if (BeginsWith(left, kKindWords[w]) || BeginsWith(right, kKindWords[w])) {
                kind = &link;
                kindWord = w;
            }
        }
    }
    // "a list of the "*.log" files": the mask may take the kind word as its
    // own object after "of"; the kind word still names what is listed.
    CString maskBefore;
    for (size_t i = 0; links && i < links->size() && !kind; ++i) {
        const WordLinkage& link = (*links)[i];
        if (!BeginsWith(link.m_strLinkLabel, "FOL") || !QuotedOrBracketed(link.m_strRightWord))
            continue;
        const WordLinkage* named = Chained(links, link.m_nRightIndex, "O");
        CString word = named ? named->m_strRightWord : CString();
        word.MakeLower();
        for (int w = 0; named && w < Count(kKindWords) && !kind; ++w)
            if (BeginsWith(word, kKindWords[w])) {
                maskBefore = WordAsWritten(link.m_strRightWord);
                kind = named;
                kindWord = w;
            }
    }
    // "Show me the folders in "D:\Share"": no "of" names the kind, the
    // object does; its place and name follow it as they would follow the kind.
    const WordLinkage* trigger = LinkAt(links, linkIndex);
    if (!kind && trigger && !BeginsWith(object, "list")) {
        CString right = trigger->m_strRightWord;
        right.MakeLower();
        if (right == object) {
            kind = trigger;
            kindWord = 0;
        }
    }
    if (!kind)
        return false;
    reading.m_nFolders = kindWord == kFileKind ? 0 : 1;

    reading.m_strStartFolder = "\\";
    reading.m_bStartGiven = false;
    const WordLinkage* place = Chained(links, kind->m_nRightIndex, "M");
    if (!place) {
        if (const WordLinkage* name = Chained(links, kind->m_nRightIndex, "NAM"))
            place = Chained(links, name->m_nRightIndex, "M");
    }
    const WordLinkage* folder = place ? Chained(links, place->m_nRightIndex, "J") : nullptr;
    // "a listing of the folder "C:\Data"": the folder is named after its kind word.
    if (!folder && !place && kindWord != kFileKind && kindWord != kDocKind)
        folder = Chained(links, kind->m_nRightIndex, "PARW");
    // "From "C:\Logs", send me a list of the files": the folder put first.
    if (!folder) {
        for (size_t i = 0; links && i < links->size() && !folder; ++i) {
            const WordLinkage& link = (*links)[i];
            CString left = link.m_strLeftWord;
            left.MakeLower();
            if (CString(link.m_strLinkLabel) == "CO" && BeginsWith(left, "from"))
                folder = Chained(links, link.m_nLeftIndex, "J");
        }
    }
    if (folder) {
        CString start = WordAsWritten(TakenName(links, *folder, true));
        int n = start.GetLength();
        if (n > 0 && (start[n - 1] == '/' || start[n - 1] == '\\'))
            start = start.Left(n - 1);
        if (!start.IsEmpty()) {
            reading.m_strStartFolder = start;
            reading.m_bStartGiven = true;
        }
    }

    reading.m_strMask = "*.*";
    if (const WordLinkage* name = Chained(links, kind->m_nRightIndex, "NAM")) {
        if (const WordLinkage* mask = Chained(links, name->m_nRightIndex, "J")) {
            // Only a mask plainly written: "*.bak", "report.txt", "(a*)"; a
            // word that only stands where a name could is none.
            int at = mask->m_nRightIndex;
            const CString written = TakenName(links, *mask, true, &at);
            CString text = WordAsWritten(written);
            const bool plain = PlainlyNamed(links, at, written) || text.FindOneOf("*?") >= 0;
            if (!text.IsEmpty() && plain)
                reading.m_strMask = text;
        }
    } else {
        // "a list of the "*.log" files": a mask written before the kind word
        // hangs on it as its modifier, or takes it as its object; only a
        // wildcard makes it a mask ("the "Budget" files" names no pattern).
        if (maskBefore.FindOneOf("*?") >= 0)
            reading.m_strMask = maskBefore;
        for (size_t i = 0; links && i < links->size(); ++i) {
            const WordLinkage& link = (*links)[i];
            if (link.m_nRightIndex != kind->m_nRightIndex || !BeginsWith(link.m_strLinkLabel, "AN") ||
                !QuotedOrBracketed(link.m_strLeftWord))
                continue;
            CString text = WordAsWritten(link.m_strLeftWord);
            if (text.FindOneOf("*?") >= 0)
                reading.m_strMask = text;
        }
    }
    return true;
}

extern const PluginRequestReader kListavoReader = {"Listavo", kListingRows, kListingRowCount, ReadForTable};
