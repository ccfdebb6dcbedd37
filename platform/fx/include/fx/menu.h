// CMenu: a thin owner of a Win32 menu handle. The object destroys the menu it
// holds when it goes; Detach hands the handle back without destroying it.
#pragma once

#include "fx/object.h"

#include <windows.h>

class CMenu : public CObject {
    DECLARE_DYNAMIC(CMenu)
public:
    CMenu() : m_hMenu(nullptr) {}
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // Takes a menu; FALSE (nothing taken) when the handle is null or the
    // object holds one already.
    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    BOOL DestroyMenu();
    // Loads a menu resource from the resource chain; it takes the place of
    // the menu held before, which is destroyed. FALSE when there is none.
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCSTR lpszResourceName);
    // ::EnableMenuItem on the held menu (MF_BYCOMMAND or MF_BYPOSITION with
    // MF_ENABLED, MF_GRAYED or MF_DISABLED): the item's earlier state, or
    // (UINT)-1 when there is no such item or no menu.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    int GetMenuItemCount() const;
};
