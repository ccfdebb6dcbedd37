#include "run_reading.h"

#include "request_words.h"

using namespace requestwords;


namespace {

const char* const kObjectWords[] = {"program", "batch", "app", "file"};
// "app" too: in "Run the app "C:\x.exe"" the name follows the kind word.
const char* const kProgramWords[] = {"execute", "run", "program", "batch", "application", "app", "file"};
const char* const kProgramLabels[] = {"Jp", "PARW", "Ex", "FOL"};

// True when no link of the reading reaches the word at `position`: a word the
// reading leaves out.
bool LeftOut(const WordLinkageList* links, int position)
{
    for (const WordLinkage& link : *links)
        if (link.m_nLeftIndex == position || link.m_nRightIndex == position)
            return false;
    return true;
}

// What the program at word position `program` is given: a quoted or bracketed
// text after it ("Run "x.bat" "hello"", "... with "hello""), or what follows
// "with the parameters", or a file's name written bare ("... with
// report.csv"). Any other bare word after the name is no parameter: "...
// "x.bat" beforehand", "... "x.bat" tonight" run it with none; nor is a quoted
// name that several words left out of the reading stand between: in "Run
// "x.bat" and then "y.bat"" the second is another program.
CString Parameters(const WordLinkageList* links, int program)
{
    int at = FindChainedLinkage(links, program, "O", 1);
    const WordLinkage* given = LinkAt(links, at);
    if (!given)
        return CString();
    const bool introduced = FindChainedLinkage(links, given->m_nRightIndex, "TPA", 0) >= 0;
    const int after = given->m_nRightIndex - program;
    const bool close = after == 1 || (after == 2 && LeftOut(links, program + 1));
    // A file's name written bare is as plain as a quoted one: "... with report.csv".
    if (!introduced && (!PlainlyNamed(links, given->m_nRightIndex, given->m_strRightWord) || !close))
        return CString();
    return WordAsWritten(given->m_strRightWord);
}

bool ReadForTable(int, int linkIndex, const WordLinkageList* links, RequestReading& reading)
{
    RunReading run;
    // Without a program name the plug-in still takes the request: it runs
    // nothing and says which name is missing.
    if (!ReadRunRequest(linkIndex, links, run))
        return false;
    reading.m_strReading.Format("%d", run.Number());
    reading.m_strFilters = run.m_strProgram;
    if (!run.m_strParameters.IsEmpty())
        reading.m_strFilters += "|" + run.m_strParameters;
    reading.m_strRecipient.Empty();
    return true;
}

} // namespace

bool HasWildcard(const CString& name)
{
    return name.FindOneOf("*?") >= 0;
}

bool ReadRunRequest(int linkIndex, const WordLinkageList* links, RunReading& reading)
{
    CString object, written;
    object = ObjectOfTrigger(kRunRows, kRunRowCount, linkIndex, links, &written);
    if (object.IsEmpty())
        return false;
    const WordLinkage* trigger = LinkAt(links, linkIndex);
    const int objectAt = trigger->m_strRightWord == written ? trigger->m_nRightIndex : trigger->m_nLeftIndex;
    // "Run it": a run of something the line does not name; taken, so that
    // the answer can ask which program.
    if (object == "it") {
        reading.m_strProgram.Empty();
        reading.m_strParameters.Empty();
        return true;
    }
    if (!BeginsWithAny(object, kObjectWords, Count(kObjectWords)) && !PlainlyNamed(links, objectAt, written))
        return false;

    reading.m_strProgram.Empty();
    reading.m_strParameters.Empty();
    int found = -1;
    for (const char* label : kProgramLabels) {
        int side = 0, word = 0;
        found = FindLinkage(links, label, kProgramWords, Count(kProgramWords), 1, 0, side, word, 0, -1);
        if (found >= 0)
            break;
    }
    if (found < 0)
        return true;

    int taken = found;
    const WordLinkage& programLink = (*links)[static_cast<size_t>(found)];
    int name = FindChainedLinkage(links, programLink.m_nRightIndex, "NAM", 1);
    if (name >= 0) {
        int from = (*links)[static_cast<size_t>(name)].m_nRightIndex;
        int next = FindChainedLinkage(links, from, "J", 1);
        if (next < 0)
            next = FindChainedLinkage(links, from, "Ex", 1);
        if (next >= 0)
            taken = next;
    }
    const WordLinkage& link = (*links)[static_cast<size_t>(taken)];
    int at = link.m_nRightIndex;
    const CString word = TakenName(links, link, true, &at);
    // "Run the program.": the kind of thing to run is named, but no program.
    // Nor is a word that only stands where a name could ("... while I'm
    // out"): a program is run only when its name is plainly written.
    if (!PlainlyNamed(links, at, word))
        return true;
    reading.m_strProgram = WordAsWritten(word);
    reading.m_strParameters = Parameters(links, at);
    return true;
}

extern const PluginRequestReader kSkrivoReader = {"Skrivo", kRunRows, kRunRowCount, ReadForTable};
