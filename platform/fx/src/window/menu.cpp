/*
 * Wraps an HMENU that CMenu owns. Attach accepts a handle only when none is held, and Detach gives
 * it up without destroying it. DestroyMenu, LoadMenu and the destructor destroy the handle, and
 * the queries return -1 when none is held.
 */
#include "fx/menu.h"
#include "fx/resources.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

CMenu::~CMenu()
{
    DestroyMenu();
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (!hMenu || m_hMenu)
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU hMenu = m_hMenu;
    m_hMenu = nullptr;
    return hMenu;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    BOOL done = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    return done;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    return LoadMenu(MAKEINTRESOURCEA(nIDResource));
}

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName)
{
    HMENU hMenu = ::LoadMenuA(AfxFindResourceHandle(lpszResourceName, RT_MENU), lpszResourceName);
    if (!hMenu)
        return FALSE;
    // The old menu is destroyed only after the new one has loaded, so a failed load keeps it.
    DestroyMenu();
    m_hMenu = hMenu;
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    return m_hMenu ? ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable) : static_cast<UINT>(-1);
}

int CMenu::GetMenuItemCount() const
{
    return m_hMenu ? ::GetMenuItemCount(m_hMenu) : -1;
}
