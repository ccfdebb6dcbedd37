// CMenu: who owns the menu handle, and the calls it makes on the menu it holds.
#include "fx/fxwin.h"
#include "fx/menu.h"
#include "gdi_controls_ids.h"

#include <gtest/gtest.h>

TEST(Menu, OwnsWhatItHoldsUntilDetached)
{
    HMENU kept = ::CreatePopupMenu();
    HMENU dropped = ::CreatePopupMenu();
    ASSERT_TRUE(kept && dropped);
    {
        CMenu menu;
        EXPECT_EQ(menu.GetSafeHmenu(), nullptr);
        EXPECT_FALSE(menu.Attach(nullptr));
        EXPECT_TRUE(menu.Attach(kept));
        EXPECT_FALSE(menu.Attach(dropped)) << "a second menu is refused, the first kept";
        EXPECT_EQ(static_cast<HMENU>(menu), kept);
        EXPECT_EQ(menu.Detach(), kept);
        EXPECT_EQ(menu.GetSafeHmenu(), nullptr);
        EXPECT_TRUE(menu.Attach(dropped));
    }
    EXPECT_TRUE(::IsMenu(kept)) << "a detached menu lives on";
    EXPECT_FALSE(::IsMenu(dropped)) << "the menu held at the end is destroyed";
    ::DestroyMenu(kept);

    // The class is known to the run-time class records.
    CMenu menu;
    EXPECT_TRUE(menu.IsKindOf(RUNTIME_CLASS(CMenu)));
    EXPECT_TRUE(menu.IsKindOf(RUNTIME_CLASS(CObject)));
}

TEST(Menu, LoadsAResourceMenuAndEnablesItsItems)
{
    CMenu menu;
    EXPECT_FALSE(menu.LoadMenu(IDR_GC_MENU + 1));
    EXPECT_EQ(menu.EnableMenuItem(ID_GC_OPEN, MF_GRAYED), static_cast<UINT>(-1)) << "no menu yet";
    ASSERT_TRUE(menu.LoadMenu(IDR_GC_MENU));
    HMENU first = menu.GetSafeHmenu();
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    HMENU file = ::GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(::GetMenuItemCount(file), 2);

    // By command, through the sub-menu that holds it.
    EXPECT_EQ(menu.EnableMenuItem(ID_GC_OPEN, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(MF_ENABLED));
    EXPECT_TRUE(::GetMenuState(file, ID_GC_OPEN, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(menu.EnableMenuItem(ID_GC_OPEN, MF_ENABLED), static_cast<UINT>(MF_GRAYED));
    EXPECT_FALSE(::GetMenuState(file, ID_GC_OPEN, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(menu.EnableMenuItem(9999, MF_GRAYED), static_cast<UINT>(-1)) << "no such item";

    // A second load takes the place of the first, which is destroyed.
    ASSERT_TRUE(menu.LoadMenu(MAKEINTRESOURCEA(IDR_GC_MENU)));
    EXPECT_NE(menu.GetSafeHmenu(), first);
    EXPECT_FALSE(::IsMenu(first));
}
