// The plug-in state behind GetActionsName and SetUserInfo, over a stand-in module.
#include "plugin_glue.h"
#include "answered_request.h"
#include "request_trust.h"

#include <gtest/gtest.h>

#include <climits>

#include <map>
#include <stdexcept>
#include <string>

namespace {

// Counts each service call, so tests can check how often CPlugIn loads, saves, shows, copies and
// logs off.
struct FakeServices : CPlugInServices {
    std::map<unsigned, std::string> strings;
    int loads = 0, saves = 0, dialogs = 0, logoffs = 0, dictionaryCopies = 0;
    // Read afresh on each IsActive call, so a test can switch it between calls.
    int active = 1;
    std::string dictionary;  // empty: no resource
    CString LoadString(void* hModule, unsigned id) override
    {
        if (!hModule)
            return PLUGIN_LOAD_ERROR_TEXT;
        auto it = strings.find(id);
        return it == strings.end() ? CString() : CString(it->second.c_str());
    }
    void LoadSettings() override { ++loads; }
    void SaveSettings() override { ++saves; }
    int IsActive() override { return active; }
    void ShowDialog() override { ++dialogs; }
    // Fails on an empty dictionary. Otherwise it copies the bytes, embedded NULs included.
    bool CopyDictionary(void*, std::vector<char>& copy) override
    {
        ++dictionaryCopies;
        if (dictionary.empty())
            return false;
        copy.assign(dictionary.begin(), dictionary.end());
        return true;
    }
    void LogOff() override { ++logoffs; }
};

// Two rows of three items; item 3 and row 2 lie past them.
const PlugInActionRow kRows[] = {{"send.v", "O*n", "SendMeNewMail"}, {"show", "Op", "SendMeNewMail"}};
// Ids of the two test sentences, which Fill maps to "first test" and "second test".
const unsigned kTests[] = {9, 10};
const char* const kMacros[] = {"macro one", "macro two"};

// Macros are exposed only with a dictionary, so macroCount is 0 otherwise.
PlugInDescription Describe(int infoRows, bool dictionary = false)
{
    PlugInDescription d{};
    d.name = "Tester";
    d.rows = kRows;
    d.rowCount = 2;
    d.infoRows = infoRows;
    d.testSentenceIds = kTests;
    d.testSentenceCount = 2;
    d.macros = kMacros;
    d.macroCount = dictionary ? 2 : 0;
    d.hasDictionary = dictionary;
    d.takesSenderName = true;
    return d;
}

// Any non-null handle passes the fake's LoadString check.
void* const kModule = reinterpret_cast<void*>(0x10000);

struct PlugInFixture : ::testing::Test {
    FakeServices services;
    void Fill()
    {
        services.strings = {{2, "Send e-mail upon request"}, {3, "long"}, {4, "Maker"}, {5, "(c)"},
                            {6, "Please send me new messages."}, {7, "3.0"}, {8, "2"}, {9, "first test"},
                            {10, "second test"}};
    }
};

} // namespace

TEST_F(PlugInFixture, RowsAndTheTwoRowTestsOfNegativeRows)
{
    PlugInDescription all = Describe(PLUGIN_INFO_ROWS_ALL_NEGATIVE);
    PlugInDescription one = Describe(PLUGIN_INFO_ROWS_MINUS_ONE);
    // Both objects share one services fake but hold different row designs.
    CPlugIn a(all, services), b(one, services);
    Fill();
    a.SetUserInfo(kModule, USERINFO_MODULE);
    b.SetUserInfo(kModule, USERINFO_MODULE);
    EXPECT_EQ(a.GetNumberOfActions(), 2);
    EXPECT_STREQ(a.GetActionsName(0, 0), "send.v");
    EXPECT_STREQ(a.GetActionsName(0, 1), "O*n");
    EXPECT_STREQ(a.GetActionsName(1, 2), "SendMeNewMail");
    EXPECT_EQ(a.GetActionsName(2, 0), nullptr);   // past the table
    EXPECT_EQ(a.GetActionsName(0, 3), nullptr);   // no such item
    EXPECT_EQ(a.GetActionsName(0, -1), nullptr);
    // Row -2 is an information request in one design and no row in the other.
    EXPECT_STREQ(a.GetActionsName(-2, PLUGIN_INFO_DESCRIPTION), "Send e-mail upon request");
    // In the minus-one design only row -1 carries information; -2 is not even a table row.
    EXPECT_EQ(b.GetActionsName(-2, PLUGIN_INFO_DESCRIPTION), nullptr);
    EXPECT_STREQ(b.GetActionsName(-1, PLUGIN_INFO_DESCRIPTION), "Send e-mail upon request");
}

TEST_F(PlugInFixture, InformationItemsAndTheBufferOfUnservedItems)
{
    PlugInDescription d = Describe(PLUGIN_INFO_ROWS_MINUS_ONE);
    CPlugIn p(d, services);
    // Before the host gave the module handle, strings cannot be loaded.
    EXPECT_STREQ(p.GetActionsName(-1, PLUGIN_INFO_COMPANY), "Error loading KVX.");
    Fill();
    p.SetUserInfo(kModule, USERINFO_MODULE);
    // The order matters, because an unserved item echoes the answer before it: after ACTIVE each
    // one gives "Yes", and after NOT_BY_THIS_ROAD it gives "".
    struct Case { int item; const char* answer; } cases[] = {
        {PLUGIN_INFO_DESCRIPTION, "Send e-mail upon request"}, {PLUGIN_INFO_LONG_DESCRIPTION, "long"},
        {PLUGIN_INFO_COMPANY, "Maker"}, {PLUGIN_INFO_COPYRIGHT, "(c)"},
        {PLUGIN_INFO_EXAMPLE, "Please send me new messages."}, {PLUGIN_INFO_VERSION, "3.0"},
        {PLUGIN_INFO_ACTIVE, "Yes"},
        // Unserved items answer the previous answer.
        {PLUGIN_INFO_DICTIONARY, "Yes"}, {PLUGIN_INFO_MACRO, "Yes"}, {13, "Yes"}, {-5, "Yes"},
        // No action call left a note about the road, so it is empty, and so
        // is the next unserved item.
        {PLUGIN_INFO_NOT_BY_THIS_ROAD, ""}, {13, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(p.GetActionsName(-1, c.item), c.answer) << "item " << c.item;
    // The active state is asked of the services on each request.
    services.active = 0;
    EXPECT_STREQ(p.GetActionsName(-1, PLUGIN_INFO_ACTIVE), "No");
    services.strings.erase(5);
    EXPECT_STREQ(p.GetActionsName(-1, PLUGIN_INFO_COPYRIGHT), "");  // id the table lacks
}

TEST_F(PlugInFixture, TestModeOpensTheGateOfAnInactivePlugIn)
{
    PlugInDescription d = Describe(PLUGIN_INFO_ROWS_ALL_NEGATIVE);
    CPlugIn p(d, services);
    Fill();
    p.SetUserInfo(kModule, USERINFO_MODULE);
    services.active = 0;
    // An inactive plug-in keeps its action gate shut.
    EXPECT_FALSE(p.ActionGateOpen());
    // Asking the test count enters test mode, which opens the gate even while inactive.
    EXPECT_STREQ(p.GetActionsName(-1, PLUGIN_INFO_TEST_COUNT), "2");
    EXPECT_TRUE(p.m_bTestMode);
    EXPECT_TRUE(p.ActionGateOpen());
    // Row -n picks sentence n, stored as index n-1: -2 gives index 1 and id 10.
    EXPECT_STREQ(p.GetActionsName(-2, PLUGIN_INFO_TEST_SENTENCE), "second test");
    EXPECT_EQ(p.m_nTestIndex, 1);
    EXPECT_STREQ(p.GetActionsName(-1, PLUGIN_INFO_TEST_SENTENCE), "first test");
    EXPECT_EQ(p.m_nTestIndex, 0);
    // Past the list: an empty text, never a read beyond it.
    EXPECT_STREQ(p.GetActionsName(-3, PLUGIN_INFO_TEST_SENTENCE), "");
    // TEST_END answers empty and leaves test mode, which closes the gate again.
    EXPECT_STREQ(p.GetActionsName(-1, PLUGIN_INFO_TEST_END), "");
    EXPECT_FALSE(p.m_bTestMode);
    EXPECT_FALSE(p.ActionGateOpen());
}

TEST_F(PlugInFixture, DictionaryCopyAndMacros)
{
    PlugInDescription d = Describe(PLUGIN_INFO_ROWS_ALL_NEGATIVE, true);
    CPlugIn p(d, services);
    // Without the module handle even the dictionary request gives the load error text.
    EXPECT_STREQ(p.GetActionsName(-1, PLUGIN_INFO_DICTIONARY), "Error loading KVX.");
    p.SetUserInfo(kModule, USERINFO_MODULE);
    // Eleven bytes with an embedded NUL, so the copy is compared by length, not as a C string.
    services.dictionary = std::string("ZLComp\x42\0abc", 11);
    const char* copy = p.GetActionsName(-1, PLUGIN_INFO_DICTIONARY);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy, 11), services.dictionary);
    // The size is given as decimal text of the byte count.
    EXPECT_STREQ(p.GetActionsName(-2, PLUGIN_INFO_DICTIONARY), "11");
    // The same pointer comes back, and the services copied only once.
    EXPECT_EQ(p.GetActionsName(-1, PLUGIN_INFO_DICTIONARY), copy);  // made once
    EXPECT_EQ(services.dictionaryCopies, 1);
    // Row -n gives macro n, so -2 is the second one.
    EXPECT_STREQ(p.GetActionsName(-2, PLUGIN_INFO_MACRO), "macro two");
    EXPECT_STREQ(p.GetActionsName(-1, PLUGIN_INFO_MACRO), "macro one");
    // Rows past the two macros, INT_MIN among them, echo the previous answer.
    EXPECT_STREQ(p.GetActionsName(-3, PLUGIN_INFO_MACRO), "macro one");  // none: previous answer
    EXPECT_STREQ(p.GetActionsName(INT_MIN, PLUGIN_INFO_MACRO), "macro one");
    EXPECT_EQ(p.GetActionsName(0, PLUGIN_INFO_MACRO), nullptr);  // "^0^": a table row, no item 11
    // Unload frees the copy; a later request copies again.
    p.SetUserInfo(USERINFO_UNLOAD_TEXT, USERINFO_UNLOAD);
    EXPECT_FALSE(p.HasDictionaryCopy());
    services.dictionary.clear();
    // With no resource the block is null and its size reads "0".
    EXPECT_EQ(p.GetActionsName(-1, PLUGIN_INFO_DICTIONARY), nullptr);  // no resource
    EXPECT_STREQ(p.GetActionsName(-2, PLUGIN_INFO_DICTIONARY), "0");
}

TEST_F(PlugInFixture, SetUserInfoKeepsCopiesPointersAndNumbers)
{
    PlugInDescription d = Describe(PLUGIN_INFO_ROWS_ALL_NEGATIVE);
    CPlugIn p(d, services);
    CString log, name("Vindalex"), temp("user");
    // The text is copied, so changing the caller's string later has no effect.
    p.SetUserInfo(&temp, USERINFO_MAIL_USER);
    temp = "changed after the call";
    EXPECT_STREQ(p.m_strMailUser, "user");
    EXPECT_TRUE(p.m_bLogonNameSet);
    EXPECT_FALSE(p.m_bPasswordSet);
    p.SetUserInfo(&name, USERINFO_MY_NAME);
    EXPECT_STREQ(p.m_strMyName, "Vindalex");
    EXPECT_TRUE(p.m_bPasswordSet);  // the name sets the password flag too
    // Only the pointer is kept, so Log appends to the caller's string, which must outlive its use
    // here.
    p.SetUserInfo(&log, USERINFO_LOG);
    p.Log("line\r\n");
    EXPECT_STREQ(log, "line\r\n");  // kept by pointer
    CStringList words;
    // Kept by pointer, and a null clears it.
    p.SetUserInfo(&words, USERINFO_WORD_LIST);
    EXPECT_EQ(p.m_pWordList, &words);
    p.SetUserInfo(nullptr, USERINFO_WORD_LIST);
    EXPECT_EQ(p.m_pWordList, nullptr);
    // Each text code is paired with the member it fills, so one loop checks them all.
    struct Text { int code; CString CPlugIn::*member; } texts[] = {
        {USERINFO_MAIL_PASSWORD, &CPlugIn::m_strMailPassword}, {USERINFO_REQUEST_TEXT, &CPlugIn::m_strRequestText},
        {USERINFO_SENTENCE_TEXT, &CPlugIn::m_strSentenceText}, {USERINFO_SUBJECT, &CPlugIn::m_strSubject},
        {USERINFO_ZIP_PASSWORD, &CPlugIn::m_strZipPassword}, {USERINFO_UNZIP_PASSWORD, &CPlugIn::m_strUnZipPassword},
        {USERINFO_INSTALL_DIR, &CPlugIn::m_strInstallDir}, {USERINFO_SENDER_NAME, &CPlugIn::m_strSenderName},
    };
    for (const Text& t : texts) {
        CString value;
        value.Format("value %d", t.code);
        p.SetUserInfo(&value, t.code);
        EXPECT_STREQ(p.*t.member, value) << "code " << t.code;
        p.SetUserInfo(nullptr, t.code);  // a null text is an empty one
        EXPECT_STREQ(p.*t.member, "") << "code " << t.code;
    }
    // Numbers arrive as text and are converted; "2" is MODE_WEB.
    p.SetUserInfo("2", USERINFO_INTERFACE_MODE);
    p.SetUserInfo("-1", USERINFO_SHORT_REPLY_LENGTH);
    p.SetUserInfo("0", USERINFO_ZERO);
    EXPECT_EQ(p.m_nInterfaceMode, MODE_WEB);
    EXPECT_EQ(p.m_nShortReplyLength, -1);
    EXPECT_EQ(p.m_nZero, 0);
    p.SetUserInfo(nullptr, USERINFO_SHOW_DIALOG);
    EXPECT_EQ(services.dialogs, 1);
    // Codes with no case are ignored without changing anything.
    p.SetUserInfo(&name, 17);   // ignored
    p.SetUserInfo(&name, -2);   // ignored
    // Settings are loaded on entry of every call (the services load them once).
    EXPECT_GE(services.loads, 20);
    // Unload saves once and logs off once.
    p.SetUserInfo(USERINFO_UNLOAD_TEXT, USERINFO_UNLOAD);
    EXPECT_EQ(services.saves, 1);
    EXPECT_EQ(services.logoffs, 1);
}

TEST_F(PlugInFixture, PlugInsThatIgnoreAttachmentsAndSenderName)
{
    PlugInDescription d = Describe(PLUGIN_INFO_ROWS_MINUS_ONE);
    // Both switches are turned off on the description the object refers to.
    d.takesSenderName = false;
    d.keepsAttachments = false;
    CPlugIn p(d, services);
    CString sender("Jane");
    int attachments = 0;
    // Neither call stores anything, and the sender name does not set the logon flag.
    p.SetUserInfo(&attachments, USERINFO_ATTACHMENTS);
    p.SetUserInfo(&sender, USERINFO_SENDER_NAME);
    EXPECT_EQ(p.m_pAttachments, nullptr);
    EXPECT_STREQ(p.m_strSenderName, "");
    EXPECT_FALSE(p.m_bLogonNameSet);
    // The change takes effect at the next call, so the object reads d live and d must outlive p.
    d.keepsAttachments = true;
    p.SetUserInfo(&attachments, USERINFO_ATTACHMENTS);
    EXPECT_EQ(p.m_pAttachments, &attachments);
}

namespace {
// Counts constructions and destructions, so the test can see that RunPlugInRequest builds and
// destroys each request.
struct Request {
    static int built, destroyed;
    CString* requester;
    int index;
    Request(CPlugIn&, CString* r, int i, std::vector<WordLinkage>*, int) : requester(r), index(i) { ++built; }
    ~Request() { ++destroyed; }
    // Throws for index 99. Otherwise it returns index + 1, so 4 gives 5.
    int Run()
    {
        if (index == 99)
            throw std::runtime_error("action failed");
        return index + 1;
    }
};
// Never reset, so the totals below hold only if this test runs once per process.
int Request::built = 0;
int Request::destroyed = 0;
} // namespace

TEST_F(PlugInFixture, ActionExportBodyGatesBuildsRunsAndDestroys)
{
    PlugInDescription d = Describe(PLUGIN_INFO_ROWS_MINUS_ONE);
    CPlugIn p(d, services);
    CString requester("Current User");
    // With the plug-in inactive the call returns 0 and builds nothing.
    services.active = 0;
    EXPECT_EQ(RunPlugInRequest<Request>(p, &requester, 4, nullptr, 0), 0);
    EXPECT_EQ(Request::built, 0);
    services.active = 1;
    EXPECT_EQ(RunPlugInRequest<Request>(p, &requester, 4, nullptr, 0), 5);
    // The plain form lets the exception through; the CatchAll form turns it into 0.
    EXPECT_THROW(RunPlugInRequest<Request>(p, &requester, 99, nullptr, 0), std::runtime_error);
    EXPECT_EQ(RunPlugInRequestCatchAll<Request>(p, &requester, 99, nullptr, 0), 0);
    EXPECT_EQ(Request::built, 3);
    // Three built, because the gated call built none, and three destroyed, the throwing runs
    // included.
    EXPECT_EQ(Request::destroyed, 3);  // also when the run throws
}

// The host's note names the mail being answered by its first word; whatever
// follows (subject, sender) is not part of the identifier.
TEST(AnsweredRequest, IdentifierIsTheNotesFirstWord)
{
    struct Case {
        const char* note;
        const char* id;
    };
    // Leading blanks are skipped, and the identifier ends at the first space, CR or LF.
    const Case cases[] = {
        {"1700000000.M1P1.host:2,S \"Vindi, send\" from a@example.org", "1700000000.M1P1.host:2,S"},
        {"  1700.M2P2.x\r\n", "1700.M2P2.x"},
        {"1700.M3P3.x", "1700.M3P3.x"},
        {"", ""},
        {" \r\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ((const char*)RequestIDFromNote(c.note), c.id) << c.note;
}

// The host's tag names the request before its round; a tag without a round
// (or with nothing before it) names none.
TEST(AnsweredRequest, IdentifierOfTheTag)
{
    struct Case {
        const char* tag;
        const char* id;
    };
    // Everything before the last slash is the identifier, so "a/b/c.2" gives "a/b". A tag with no
    // slash, or one starting with a slash, gives "".
    const Case cases[] = {
        {"1700000000.M1P1.host:2,S/5f3a.1", "1700000000.M1P1.host:2,S"},
        {"1700.M2P2.x/killed-run", "1700.M2P2.x"},
        {"a/b/c.2", "a/b"},
        {"1700.M3P3.x", ""},
        {"/5f3a.1", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ((const char*)RequestIDFromTag(c.tag), c.id) << c.tag;
}

// A mail's sender may have programs run or files sent only from a non-empty
// accepted list that holds the address itself.
TEST(RequestTrust, OnlyAnAddressOnANonEmptyList)
{
    struct Case {
        std::vector<CString> list;
        const char* address;
        bool accepted;
    };
    // The whole address must match an entry exactly and with its letter case; an empty list or an
    // empty address never passes.
    const Case cases[] = {
        {{}, "boss@example.com", false},
        {{"boss@example.com"}, "boss@example.com", true},
        {{"a@example.com", "boss@example.com"}, "boss@example.com", true},
        {{"boss@example.com"}, "BOSS@example.com", false},
        {{"boss@example.com"}, "stranger@example.com", false},
        {{"boss@example.com"}, "", false},
        {{""}, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOnAcceptedList(c.list, c.address), c.accepted) << c.address << " among " << c.list.size();
}

// A mail's requester with the accepted list empty: only the owner's own
// address, however the mail writes it; a non-empty list decides alone.
TEST(RequestTrust, EmptyListLeavesItToTheOwner)
{
    struct Case {
        std::vector<CString> list;
        const char* owner;
        const char* requester;
        bool trusted;
    };
    // An empty list falls to the owner, whose address is taken out of any display form or "SMTP:"
    // prefix. Once the list is non-empty, the owner alone is no longer enough.
    const Case cases[] = {
        {{}, "owner@example.com", "stranger@example.com", false},
        {{}, "owner@example.com", "owner@example.com", true},
        // The domain in any letter case; the local part as written, as for the list.
        {{}, "owner@example.com", "owner@EXAMPLE.com", true},
        {{}, "owner@example.com", "Owner@example.com", false},
        {{}, "Me <owner@example.com>", "SMTP:owner@example.com", true},
        {{}, "owner@example.com", "The Owner <owner@example.com>", true},
        {{}, "owner@example.com", "owner@example.com.evil", false},
        {{}, "owner@example.com", "", false},
        {{}, "", "", false},
        {{}, "", "stranger@example.com", false},
        {{"boss@example.com"}, "owner@example.com", "boss@example.com", true},
        {{"boss@example.com"}, "owner@example.com", "stranger@example.com", false},
        {{"boss@example.com"}, "owner@example.com", "boss@Example.COM", true},
        {{"boss@example.com"}, "owner@example.com", "BOSS@example.com", false},
        {{"boss@EXAMPLE.com"}, "owner@example.com", "boss@example.com", true},
        {{"boss@example.com"}, "owner@example.com", "owner@example.com", false},
        // Letters the code page lacks come as "?": such an address is nobody's,
        // even where an entry spells the same.
        {{}, "own?r@example.com", "own?r@example.com", false},
        {{"b?ss@example.com"}, "owner@example.com", "b?ss@example.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTrustedRequester(c.list, c.owner, c.requester), c.trusted)
            << c.requester << " (owner " << c.owner << ", " << c.list.size() << " listed)";
}
