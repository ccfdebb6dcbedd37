// Settings in the UTF-8 code page the programs run in: what an earlier
// version stored in the Windows code page reads as it was written, and what is
// written now keeps every character for any other program.
#include "fx/fxwin.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

const char kSection[] = "Software\\Fx Test Company\\Fx Code Page Test\\Section";

struct CodePageApp : CWinApp {
    CodePageApp() : CWinApp("Fx Code Page Test") {}
};

}  // namespace

TEST(ProfileCodePage, StoredTextReadsAsWrittenInAnyScript)
{
    ASSERT_EQ(::GetACP(), static_cast<UINT>(CP_UTF8)) << "the test runs in the programs' code page";
    CodePageApp app;
    app.SetRegistryKey("Fx Test Company");
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kSection, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // An earlier version (Windows-1252) stored "José García": the registry keeps text as UTF-16.
    const wchar_t old[] = L"Jos\u00e9 Garc\u00eda";
    ASSERT_EQ(::RegSetValueExW(key, L"Old", 0, REG_SZ, reinterpret_cast<const BYTE*>(old), sizeof old), ERROR_SUCCESS);
    EXPECT_STREQ(app.GetProfileString("Section", "Old"), "Jos\xc3\xa9 Garc\xc3\xad" "a");

    // Written now in Cyrillic, Greek and CJK: every character is stored.
    const char now[] = "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9 \xce\xa9 \xe7\x8e\x8b";
    ASSERT_TRUE(app.WriteProfileString("Section", "Now", now));
    wchar_t stored[64] = {};
    DWORD size = sizeof stored - sizeof(wchar_t);
    ASSERT_EQ(::RegQueryValueExW(key, L"Now", nullptr, nullptr, reinterpret_cast<BYTE*>(stored), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(stored, L"\u0414\u043c\u0438\u0442\u0440\u0438\u0439 \u03a9 \u738b");
    EXPECT_STREQ(app.GetProfileString("Section", "Now"), now);

    ::RegCloseKey(key);
    ::RegDeleteKeyA(HKEY_CURRENT_USER, kSection);
    ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Fx Test Company\\Fx Code Page Test");
    ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Fx Test Company");
}
