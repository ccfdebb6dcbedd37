// The glue under Wine: the registry helper and the settings under
// HKEY_CURRENT_USER\Korvaneant1, and two real plug-ins driven through their
// exports (strings, row tests, the "-Active" item, unload, properties dialog).
#include "plugin_module.h"
#include "request_trust.h"
#include "mapi/text_scramble.h"
#include "parser/dict/dictionary.h"
#include "parser/options/parse_options.h"
#include "parser/sentence/sentence.h"
#include "testsupport/win_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Clears one value under HKEY_CURRENT_USER\Korvaneant1. It does nothing when the key will not open
// or the value is absent, so tests can call it both before they run and again when they clean up.
void DeleteValue(const char* name)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Korvaneant1", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        ::RegDeleteValueA(key, name);
        ::RegCloseKey(key);
    }
}

// Reads through Win32 rather than the glue's CRegistry, so a test sees what really reached the
// registry. RRF_RT_REG_DWORD makes a value of any other type fail. The helper returns true only on
// ERROR_SUCCESS.
bool ReadStoredDword(const char* name, DWORD& value)
{
    DWORD size = sizeof(value);
    return ::RegGetValueA(HKEY_CURRENT_USER, "Korvaneant1", name, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
           ERROR_SUCCESS;
}

// Creates the key when it is missing. A failing ASSERT_EQ here returns only from this helper, as
// gtest's fatal assertions do in void helpers, so the calling test runs on.
void WriteStoredDword(const char* name, DWORD value)
{
    HKEY key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Korvaneant1", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    ::RegCloseKey(key);
}

// A check option defaulting to 1 and a text option with a default address. The settings test
// expects a fresh Load to yield exactly these defaults.
const PlugInOption kOptions[] = {
    {"Count", PLUGIN_OPTION_CHECK, 1, nullptr, 1004},
    {"Address", PLUGIN_OPTION_TEXT, 0, "nobody@example.org", 1005},
};
// Value names are this name, a hyphen and the option or Active, as in GlueTest-Count. With
// activeDefault 0, a load from an empty registry gives m_nActive 0.
PlugInDescription GlueTestDescription()
{
    PlugInDescription d{};
    d.name = "GlueTest";
    d.activeDefault = 0;
    d.options = kOptions;
    d.optionCount = 2;
    return d;
}

} // namespace

// Connect comes first and then CreateKey; the reads and writes that follow go to that opened key.
TEST(PlugInRegistry, ValuesRoundTripAndFailuresReadAsDefaults)
{
    CRegistry reg;
    ASSERT_TRUE(reg.Connect());
    ASSERT_TRUE(reg.CreateKey("Korvaneant1"));
    EXPECT_TRUE(reg.IsOpen());
    EXPECT_TRUE(reg.WriteDword("GlueTest-Number", 0x12345678));
    EXPECT_TRUE(reg.WriteString("GlueTest-Text", "hello"));
    DWORD n = 0;
    CString s;
    EXPECT_TRUE(reg.ReadDword("GlueTest-Number", n, 5));
    EXPECT_EQ(n, 0x12345678u);
    EXPECT_TRUE(reg.ReadString("GlueTest-Text", s, "x"));
    EXPECT_STREQ(s, "hello");
    // Missing, of another size, too long, or without a name: the default.
    EXPECT_FALSE(reg.ReadDword("GlueTest-Missing", n, 5));
    EXPECT_EQ(n, 5u);
    EXPECT_FALSE(reg.ReadDword("GlueTest-Text", n, 6));  // six bytes, not four
    EXPECT_EQ(n, 6u);
    EXPECT_FALSE(reg.ReadString("GlueTest-Missing", s, "default"));
    EXPECT_STREQ(s, "default");
    // The write of 300 characters succeeds, yet the read below fails and gives the default. The
    // reader therefore keeps a length limit under 300 that the writer lacks.
    EXPECT_TRUE(reg.WriteString("GlueTest-Long", std::string(300, 'x').c_str()));
    EXPECT_FALSE(reg.ReadString("GlueTest-Long", s, "short"));
    EXPECT_STREQ(s, "short");
    // A null name fails the read, leaves 87 as the last error and still stores the default 7.
    EXPECT_FALSE(reg.ReadDword(nullptr, n, 7));
    EXPECT_EQ(reg.GetLastError(), 87);
    EXPECT_EQ(n, 7u);
    EXPECT_FALSE(reg.WriteString(nullptr, "x"));
    for (const char* name : {"GlueTest-Number", "GlueTest-Text", "GlueTest-Long"})
        DeleteValue(name);
}

// The test deletes all three values first, so every read starts from the description's defaults.
TEST(PlugInSettings, LoadOnceDefaultsUntilSavedAndNamesWithTheHyphen)
{
    for (const char* name : {"GlueTest-Active", "GlueTest-Count", "GlueTest-Address"})
        DeleteValue(name);
    PlugInDescription d = GlueTestDescription();
    {
        CPlugInSettings settings(d);
        settings.Save();  // not loaded: writes nothing
        DWORD v;
        EXPECT_FALSE(ReadStoredDword("GlueTest-Active", v));
        // Load finds nothing stored and fills in the defaults from kOptions and activeDefault.
        settings.Load();
        EXPECT_TRUE(settings.IsLoaded());
        EXPECT_EQ(settings.m_nActive, 0);
        EXPECT_EQ(settings.GetInt("Count"), 1);
        EXPECT_STREQ(settings.GetText("Address"), "nobody@example.org");
        EXPECT_FALSE(ReadStoredDword("GlueTest-Active", v));  // loading writes nothing
        // Loaded once: a later change in the registry is not read again.
        WriteStoredDword("GlueTest-Count", 0);
        settings.Load();
        EXPECT_EQ(settings.GetInt("Count"), 1);
        // The public members are changed directly, and the loaded Save writes them all back.
        settings.m_nActive = 1;
        settings.m_Texts[1] = "jane@example.org";
        settings.Save();
        EXPECT_TRUE(ReadStoredDword("GlueTest-Active", v));
        EXPECT_EQ(v, 1u);
    }
    // A fresh object reads what the first one saved. The registry held Count 0 for a while, but
    // Save wrote the in-memory 1 over it, so Count reads 1 again.
    CPlugInSettings again(d);
    again.Load();
    EXPECT_EQ(again.m_nActive, 1);
    EXPECT_EQ(again.GetInt("Count"), 1);
    EXPECT_STREQ(again.GetText("Address"), "jane@example.org");
    // ValueName forms the registry name from the description name, a hyphen and the option name.
    EXPECT_STREQ(again.ValueName("Count"), "GlueTest-Count");
    for (const char* name : {"GlueTest-Active", "GlueTest-Count", "GlueTest-Address"})
        DeleteValue(name);
}

namespace {

// One real plug-in of the install tree, loaded for a test.
struct LoadedPlugIn {
    // Null when the file did not load; the destructor then frees nothing.
    HMODULE h;
    GetActionsNameProc name;
    SetUserInfoProc info;
    explicit LoadedPlugIn(const char* file)
    {
        // The file is found on the normal DLL search path, so the install tree must be reachable
        // from the test's directory.
        h = ::LoadLibraryA(file);
        // Passing through void* turns the FARPROC into the typed export pointer.
        name = reinterpret_cast<GetActionsNameProc>(reinterpret_cast<void*>(::GetProcAddress(h, "GetActionsName")));
        info = reinterpret_cast<SetUserInfoProc>(reinterpret_cast<void*>(::GetProcAddress(h, "SetUserInfo")));
    }
    ~LoadedPlugIn()
    {
        if (h)
            ::FreeLibrary(h);
    }
};

// Collects each message box text through the hook instead of showing a modal box, and answers
// IDOK. Tests expect an empty list when no error was reported. The lambda captures this, so a
// Boxes must stay in place for as long as its hook is installed.
struct Boxes {
    std::vector<std::string> texts;
    AfxMessageBoxHook old;
    Boxes()
    {
        // The previous hook is kept and put back by the destructor, so nested Boxes unwind in
        // order.
        old = AfxSetMessageBoxHook([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            texts.push_back(text ? text : "");
            return IDOK;
        });
    }
    ~Boxes() { AfxSetMessageBoxHook(old); }
};

// Answers the next properties dialog of this thread: optionally clicks the
// "-Active" box, then presses the button.
struct DialogScript {
    // Static, because a timer callback has no user pointer. Arm sets these fields, Tick reads them
    // and the test reads title afterwards.
    static bool clickActive;
    static int button;
    static std::string title;
    // EnumThreadWindows callback. It stops at the first visible window captioned exactly
    // "Properties" and writes that handle through the LPARAM.
    static BOOL CALLBACK Find(HWND hWnd, LPARAM found)
    {
        // A caption longer than 63 characters is cut off, so it cannot compare equal.
        char caption[64] = {};
        ::GetWindowTextA(hWnd, caption, sizeof(caption));
        if (std::string(caption) == "Properties" && ::IsWindowVisible(hWnd)) {
            *reinterpret_cast<HWND*>(found) = hWnd;
            return FALSE;
        }
        return TRUE;
    }
    // The timer fires on this thread's message loop, which the modal dialog runs while it is open.
    // Until the dialog is visible, each tick returns and the timer keeps polling every 20 ms.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        HWND dlg = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), Find, reinterpret_cast<LPARAM>(&dlg));
        if (!dlg)
            return;
        ::KillTimer(nullptr, id);
        // The title control is read before any click, and the test then checks it.
        char text[128] = {};
        ::GetDlgItemTextA(dlg, IDC_PLUGIN_TITLE, text, sizeof(text));
        title = text;
        // SendMessage makes the click complete before the button command is posted, so the dialog
        // sees the toggled box when it handles OK.
        if (clickActive)
            ::SendMessageA(::GetDlgItem(dlg, IDC_PLUGIN_ACTIVE), BM_CLICK, 0, 0);
        ::PostMessageA(dlg, WM_COMMAND, button, 0);
    }
    // Must be called before the call that shows the dialog, because that call blocks until the
    // dialog closes. The title is cleared, so a dialog that never appears leaves it empty.
    static void Arm(bool click, int pressed)
    {
        clickActive = click;
        button = pressed;
        title.clear();
        ::SetTimer(nullptr, 0, 20, Tick);
    }
};
// Defaults until the first Arm.
bool DialogScript::clickActive = false;
int DialogScript::button = IDCANCEL;
std::string DialogScript::title;

} // namespace

// Both Active values are deleted, so each plug-in falls back to its own default.
TEST(PlugInModules, RowTestsStringsAndTheActiveItem)
{
    DeleteValue("Relvane-Active");
    DeleteValue("Listavo-Active");
    Boxes boxes;
    {
        LoadedPlugIn relvane("Relvane.kVX");
        LoadedPlugIn listavo("Listavo.kVX");
        ASSERT_TRUE(relvane.h && relvane.name && relvane.info);
        ASSERT_TRUE(listavo.h && listavo.name && listavo.info);
        // Before the module handle is given, the information request answers with the load error
        // text.
        EXPECT_STREQ(relvane.name(-2, PLUGIN_INFO_DESCRIPTION), "Error loading KVX.");
        relvane.info(relvane.h, USERINFO_MODULE);
        listavo.info(listavo.h, USERINFO_MODULE);
        // Relvane answers rows up to 19 and null at row 20. An item past 2 is also null.
        EXPECT_STREQ(relvane.name(0, 0), "send.v");
        EXPECT_STREQ(relvane.name(11, 2), "SendMeNewMail");
        EXPECT_STREQ(relvane.name(12, 0), "give.v");
        EXPECT_STREQ(relvane.name(14, 0), "want.v");
        EXPECT_STREQ(relvane.name(19, 2), "SendMeNewMail");
        EXPECT_EQ(relvane.name(20, 0), nullptr);
        EXPECT_EQ(relvane.name(0, 3), nullptr);
        // Relvane answers information on row -2, but Listavo answers null there and replies only
        // on row -1.
        EXPECT_STREQ(relvane.name(-2, PLUGIN_INFO_DESCRIPTION), "Send e-mail upon request");
        EXPECT_EQ(listavo.name(-2, PLUGIN_INFO_DESCRIPTION), nullptr);
        EXPECT_STREQ(listavo.name(-1, PLUGIN_INFO_DESCRIPTION), "Send a listing of files or folders.");
        EXPECT_STREQ(relvane.name(-1, PLUGIN_INFO_VERSION), "3.0");
        // Asking for the count enters test mode, and TEST_END below leaves it.
        EXPECT_STREQ(relvane.name(-1, PLUGIN_INFO_TEST_COUNT), "1");
        EXPECT_STREQ(relvane.name(-1, PLUGIN_INFO_TEST_SENTENCE),
                     "Please send me new messages without attachments.");
        relvane.name(-1, PLUGIN_INFO_TEST_END);
        EXPECT_STREQ(relvane.name(-1, PLUGIN_INFO_ACTIVE), "Yes");  // default 1
        EXPECT_STREQ(listavo.name(-1, PLUGIN_INFO_ACTIVE), "No");   // default 0
        // Without a dictionary the size item answers the previous answer.
        EXPECT_STREQ(relvane.name(-2, PLUGIN_INFO_DICTIONARY), "Yes");
        // Item 40 is served by neither design, so it echoes "Yes", the previous answer.
        EXPECT_STREQ(relvane.name(-1, 40), "Yes");
        DWORD v;
        EXPECT_FALSE(ReadStoredDword("Relvane-Active", v));  // nothing written before unload
        // Unload is what saves. Active is written with its default 1, and DefaultAttach is stored
        // as 1 alongside it.
        relvane.info(USERINFO_UNLOAD_TEXT, USERINFO_UNLOAD);
        ASSERT_TRUE(ReadStoredDword("Relvane-Active", v));
        EXPECT_EQ(v, 1u);
        DWORD attach;
        ASSERT_TRUE(ReadStoredDword("Relvane-DefaultAttach", attach));
        EXPECT_EQ(attach, 1u);
    }
    // No step in the block raised an error box.
    EXPECT_TRUE(boxes.texts.empty());
    for (const char* name : {"Relvane-Active", "Relvane-DefaultNew", "Relvane-DefaultAttach", "Listavo-Active",
                             "Listavo-Folders", "Listavo-Files"})
        DeleteValue(name);
}

// Active is deleted first, so the stored value after OK can only come from the dialog.
TEST(PlugInModules, PropertiesDialogCancelKeepsAndOkSaves)
{
    DeleteValue("Relvane-Active");
    Boxes boxes;
    {
        LoadedPlugIn relvane("Relvane.kVX");
        ASSERT_TRUE(relvane.h);
        // Before the host gave the module handle there is no template to show.
        {
            // Guards the call so that a blocking dialog fails the test instead of hanging it.
            testsupport::ModalWatchdog watchdog("the properties call without a module handle to return");
            relvane.info(nullptr, USERINFO_SHOW_DIALOG);
        }
        // The box text has no final period, unlike the "Error loading KVX." that the information
        // request returns.
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Error loading KVX"}));
        relvane.info(relvane.h, USERINFO_MODULE);

        // The script clicks Active, then presses Cancel.
        DialogScript::Arm(true, IDCANCEL);
        {
            testsupport::ModalWatchdog watchdog("the properties dialog to close on Cancel");
            relvane.info(nullptr, USERINFO_SHOW_DIALOG);
        }
        // The title is formed from the description, " - Ver. " and the version.
        EXPECT_EQ(DialogScript::title, "Send e-mail upon request - Ver. 3.0");
        // Cancel discards the click: Active stays Yes and nothing is written.
        EXPECT_STREQ(relvane.name(-1, PLUGIN_INFO_ACTIVE), "Yes");
        DWORD v;
        EXPECT_FALSE(ReadStoredDword("Relvane-Active", v));

        // The same click with OK turns Active from 1 to 0.
        DialogScript::Arm(true, IDOK);
        {
            testsupport::ModalWatchdog watchdog("the properties dialog to close on OK");
            relvane.info(nullptr, USERINFO_SHOW_DIALOG);
        }
        // The new value is answered at once and is also saved at once, with no need to unload.
        EXPECT_STREQ(relvane.name(-1, PLUGIN_INFO_ACTIVE), "No");  // at once
        ASSERT_TRUE(ReadStoredDword("Relvane-Active", v));
        EXPECT_EQ(v, 0u);
    }
    for (const char* name : {"Relvane-Active", "Relvane-DefaultNew", "Relvane-DefaultAttach"})
        DeleteValue(name);
}

// What every plug-in tells the host about itself: maker, copyright, an example,
// its test sentences as many as its count says, and the grammar block of the
// plug-ins that carry one, which the host's dictionary reads with the rules.
TEST(PlugInModules, EveryPlugInDescribesItself)
{
    // One row per plug-in file, flagged by design and by whether it carries a dictionary block.
    struct Case {
        const char* file;
        bool allNegativeRows;  // every negative row is an information request
        bool dictionary;
    } cases[] = {
        {"Horolux.kVX", true, true},  {"Relvane.kVX", true, false}, {"Sumvane.kVX", true, false},
        {"Ocavio.kVX", false, false}, {"Tulavo.kVX", true, false},  {"Ruvelo.kVX", false, false},
        {"Skrivo.kVX", false, false}, {"Listavo.kVX", false, false}, {"Chimavo.kVX", true, true},
        {"Parcavo.kVX", false, false},
    };
    Boxes boxes;
    // One set of parse options serves every plug-in's sentence.
    ParseOptions* options = CreateParseOptions();
    for (const Case& c : cases) {
        // Declared inside the loop, so each plug-in is freed before the next one loads.
        LoadedPlugIn p(c.file);
        ASSERT_TRUE(p.h && p.name && p.info) << c.file;
        p.info(p.h, USERINFO_MODULE);
        EXPECT_STREQ(p.name(-1, PLUGIN_INFO_COMPANY), "Ostrel Software") << c.file;
        EXPECT_NE(std::string(p.name(-1, PLUGIN_INFO_COPYRIGHT)).find("Copyright (c)"), std::string::npos) << c.file;
        EXPECT_STRNE(p.name(-1, PLUGIN_INFO_EXAMPLE), "") << c.file;
        EXPECT_STREQ(p.name(-1, PLUGIN_INFO_VERSION), "3.0") << c.file;
        // The count is read as decimal text. For example, a count of 3 with allNegativeRows false
        // gives askable 1, so only row -1 is asked.
        int count = std::atoi(p.name(-1, PLUGIN_INFO_TEST_COUNT));
        // The plug-ins that answer only row -1 can be asked for their first sentence only.
        int askable = c.allNegativeRows ? count : std::min(count, 1);
        for (int n = 1; n <= askable; ++n) {
            const char* sentence = p.name(-n, PLUGIN_INFO_TEST_SENTENCE);
            ASSERT_NE(sentence, nullptr) << c.file << " " << n;
            EXPECT_STRNE(sentence, "") << c.file << " " << n;
        }
        // Leaves test mode, so later requests are not taken as test calls.
        p.name(-1, PLUGIN_INFO_TEST_END);

        // Row -2 gives the size as text and row -1 the block. Both are asked of every plug-in, but
        // they are checked only where a dictionary is expected.
        const char* sizeText = p.name(-2, PLUGIN_INFO_DICTIONARY);
        const char* block = p.name(-1, PLUGIN_INFO_DICTIONARY);
        if (!c.dictionary)
            continue;
        ASSERT_TRUE(sizeText && block) << c.file;
        // The decimal size tells the dictionary how many bytes to read from the block.
        unsigned size = static_cast<unsigned>(std::strtoul(sizeText, nullptr, 10));
        EXPECT_GT(size, 0u) << c.file;
        // VX_BIN_DIR must be set, since a null from getenv cannot be appended. Z: is Wine's drive
        // for the Unix root.
        std::string rules = std::string("Z:") + std::getenv("VX_BIN_DIR") + "/VindalexR.Vqt";
        // The plug-in's GetActionsName is handed to the dictionary together with the block and its
        // size.
        CGrammarDictionary dictionary("", rules.c_str(), block, size, p.name);
        EXPECT_TRUE(dictionary.IsLoaded()) << c.file;
        // The block's own words parse (the request grammar of its phrasings is the plug-in's own test).
        const char* own = c.file[0] == 'H' ? "Show me the calendar." : "Please tell me.";
        CSentence sentence(own, &dictionary);
        // Parse returns how many linkages it found, and at least one is expected.
        EXPECT_GT(sentence.Parse(options), 0) << c.file << ": " << own;
    }
    DeleteParseOptions(options);
    EXPECT_TRUE(boxes.texts.empty());
    for (const char* name : {"Horolux-Active", "Relvane-Active", "Sumvane-Active", "Ocavio-Active", "Tulavo-Active",
                             "Ruvelo-Active", "Skrivo-Active", "Listavo-Active", "Chimavo-Active", "Parcavo-Active"})
        DeleteValue(name);
}

// The trust check's module objects are the glue's: this program stands for a plug-in.
extern const PlugInDescription g_PlugInDescription = {"GlueTrustTest", nullptr, 0, PLUGIN_INFO_ROWS_ALL_NEGATIVE,
                                                      nullptr, 0, nullptr, 0, false, false, false, 0, nullptr, 0};

// The accepted-sender list as the program keeps it, under an application
// profile of the test's own: a change is seen at the next request, also
// right after the list was read, and a list that had settled is read again
// once it changes.
TEST(AcceptedSenders, EveryChangeIsSeenAtTheNextRequest)
{
    // The application name becomes the profile's section under the registry key set below.
    CWinApp app("Vindalex Personal Assistant");
    CString company;
    // The process id keeps concurrent runs apart, and the final RegDeleteTreeA removes only this
    // run's tree.
    company.Format("Ostrel Software Glue Test %lu", ::GetCurrentProcessId());
    app.SetRegistryKey(company);
    // Writes the list the way the program keeps it: kVNumAddresses holds the count, and each
    // address is scrambled into kVOKAddresses0 onward.
    auto store = [&](const std::vector<const char*>& addresses) {
        HKEY key = app.GetSectionKey("Korvaneant1");
        // A failing assertion here returns only from the lambda.
        ASSERT_NE(key, nullptr);
        DWORD count = static_cast<DWORD>(addresses.size());
        ::RegSetValueExA(key, "kVNumAddresses", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
        for (DWORD i = 0; i < count; ++i) {
            CString name, value = addresses[i];
            // Names count from zero. Storing {a} after {a,b} leaves kVOKAddresses1 holding b, yet
            // the list must be {a}, so the loader must go by the count.
            name.Format("kVOKAddresses%lu", static_cast<unsigned long>(i));
            // Scrambled in place with the address-list key, before it is written.
            ZLMScrambleText(value, kScrambleKeyAddressList);
            ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<const char*>(value)),
                             static_cast<DWORD>(value.GetLength() + 1));
        }
        ::RegCloseKey(key);
    };
    // Each call goes through LoadAcceptedSenders, as the program's next request would.
    auto loaded = [] {
        std::vector<std::string> list;
        for (const CString& address : LoadAcceptedSenders())
            list.push_back(static_cast<const char*>(address));
        return list;
    };
    using List = std::vector<std::string>;
    store({"a@example.org", "b@example.org"});
    EXPECT_EQ(loaded(), (List{"a@example.org", "b@example.org"}));
    store({"a@example.org"});
    EXPECT_EQ(loaded(), (List{"a@example.org"}));
    store({"c@example.org"});
    EXPECT_EQ(loaded(), (List{"c@example.org"}));
    // Settled: read, read again unchanged, then changed.
    ::Sleep(2200);
    EXPECT_EQ(loaded(), (List{"c@example.org"}));
    EXPECT_EQ(loaded(), (List{"c@example.org"}));
    // A change after settling must still be seen at the very next call.
    store({"d@example.org"});
    EXPECT_EQ(loaded(), (List{"d@example.org"}));
    // A count of 0 with stale values left behind must read as an empty list.
    store({});
    EXPECT_EQ(loaded(), List{});
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\" + company);
}
