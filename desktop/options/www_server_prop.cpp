/*
 * Property page for the web server settings. It binds the on/off switches, the port and five
 * colour pickers to public members through dialog data exchange. The two login buttons edit the
 * login strings in a modal CLoginPasswordDlg and write them back only on OK. The factory button
 * resets only the colours, and it reads the controls first so that other unsaved edits survive the
 * refresh.
 */
#include "www_server_prop.h"

#include "login_password_dlg.h"
#include "options_ids.h"

// Factory colours in the order of m_Colors; OnFactory copies them index for index.
const COLORREF CWWWServerProp::kFactory[5] = {0xFFFFFF, 0x000000, 0x0000CC, 0x551A8B, 0xFF0000};

namespace {
// The colour index each picker shows: the one under "Visited Link" is index 4.
const int kPickerColour[5] = {0, 1, 2, 4, 3};
}  // namespace

BEGIN_MESSAGE_MAP(CWWWServerProp, CPropertyPage)
    ON_BN_CLICKED(IDC_WWW_LOGIN1, OnLogin1)
    ON_BN_CLICKED(IDC_WWW_LOGIN2, OnLogin2)
    ON_BN_CLICKED(IDC_WWW_PORT_HELP, OnPortHelp)
    ON_BN_CLICKED(IDC_WWW_FACTORY, OnFactory)
END_MESSAGE_MAP()

CWWWServerProp::CWWWServerProp() : CPropertyPage(IDD_WWW_SERVER_PROP) {}

void CWWWServerProp::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_WWW_USE, m_bUseWeb);
    DDX_Check(pDX, IDC_WWW_PRIVATE, m_bPrivateSite);
    DDX_Check(pDX, IDC_WWW_PUBLIC, m_bPublicSite);
    DDX_Text(pDX, IDC_WWW_PORT, m_nPort);
    // When the page is saved, a port outside 0 to 65535 makes the exchange fail.
    DDV_MinMaxUInt(pDX, m_nPort, 0, 65535);
    for (int i = 0; i < 5; ++i) {
        // Control IDs are taken as consecutive from IDC_PICK_1, and picker i edits
        // m_Colors[kPickerColour[i]], so the fourth picker edits index 4 (visited link) and the
        // fifth edits index 3 (activated link).
        DDX_Control(pDX, IDC_PICK_1 + i, m_Pickers[i]);
        DDX_ColourPicker(pDX, IDC_PICK_1 + i, m_Colors[kPickerColour[i]]);
    }
}

BOOL CWWWServerProp::OnInitDialog()
{
    BOOL result = CPropertyPage::OnInitDialog();
    // Tips are added only if the tool tip control was made; otherwise the page works without them.
    if (m_Tips.Create(this, TTS_ALWAYSTIP)) {
        m_Tips.AddTool(GetDlgItem(IDC_WWW_PORT_HELP), "What the port is for, and how to give it to a browser");
        m_Tips.AddTool(GetDlgItem(IDC_WWW_LOGIN1), "Login name, password and the site password of these pages");
        m_Tips.AddTool(GetDlgItem(IDC_WWW_LOGIN2), "Login name and password of your private web site");
    }
    return result;
}

void CWWWServerProp::OnLogin1()
{
    CLoginPasswordDlg dlg(this);
    dlg.m_strLoginName = m_strLogin1Name;
    dlg.m_strPassword = m_strLogin1Password;
    dlg.m_strSessionPassword = m_strSessionPassword;
    // Only this login passes the session password and sets m_nAskSessionPassword to 1; OnLogin2
    // passes 0.
    dlg.m_nAskSessionPassword = 1;
    // Cancel leaves all three strings as they were.
    if (dlg.DoModal() != IDOK)
        return;
    m_strLogin1Name = dlg.m_strLoginName;
    m_strLogin1Password = dlg.m_strPassword;
    m_strSessionPassword = dlg.m_strSessionPassword;
}

void CWWWServerProp::OnLogin2()
{
    CLoginPasswordDlg dlg(this);
    dlg.m_strLoginName = m_strLogin2Name;
    dlg.m_strPassword = m_strLogin2Password;
    dlg.m_nAskSessionPassword = 0;
    if (dlg.DoModal() != IDOK)
        return;
    m_strLogin2Name = dlg.m_strLoginName;
    m_strLogin2Password = dlg.m_strPassword;
}

void CWWWServerProp::OnPortHelp()
{
    AfxMessageBox("Web communication is done through a Port.\nBy default, web pages go over port 80.\n"
                  "If you change the port, give it to your web browser in the page address after a colon, "
                  "for example http://yourcomputer:8080/.\n"
                  "A changed port makes the system harder for intruders to find.\n"
                  "It also resolves conflicts with another web server on the same system.",
                  MB_ICONINFORMATION);
}

void CWWWServerProp::OnFactory()
{
    // Reads the controls first because the UpdateData(FALSE) below rewrites every control from the
    // members, and without this it would throw away edits not yet saved.
    UpdateData(TRUE);
    for (int i = 0; i < 5; ++i)
        m_Colors[i] = kFactory[i];
    UpdateData(FALSE);
    AfxMessageBox("Colors only updated.\nPasswords, Activated features,\nand the Port (default 80)\nhave not been modified.",
                  MB_ICONINFORMATION);
}
