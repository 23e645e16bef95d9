/*
 * Supplies the vocabulary of a 16-bit windowing API to the rest of the program: integer aliases,
 * small structures, constants and constexpr helpers, with no run-time state and no order of calls.
 * The handle names are aliases of one 16-bit integer, so the compiler cannot tell an HWND from an
 * HFONT, and overloads on them would clash. Two 16-bit halves travel in one 32-bit value through
 * the packing helpers and come apart through the matching extractors. A constant has meaning only
 * within its own family, since families reuse each other's numbers; some families are bits to
 * combine, others plain values to compare.
 */
#pragma once
// Basic types and constants of our stand-in for the 16-bit windowing platform.
// Handles are 16 bits wide, wParam is 16 bits and lParam 32 bits, as on the original platform.
// Every value that the system relies on carries the platform's own number.

#include <cstdint>

namespace platform {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;
using LONG = std::int32_t;
using BOOL = int;
using ATOM = std::uint16_t;

using HANDLE = std::uint16_t;
using HWND = std::uint16_t;
using HINSTANCE = std::uint16_t;
using HTASK = std::uint16_t;
using HMENU = std::uint16_t;
using HDC = std::uint16_t;
using HGDIOBJ = std::uint16_t;
using HPEN = std::uint16_t;
using HBRUSH = std::uint16_t;
using HPALETTE = std::uint16_t;
using HBITMAP = std::uint16_t;
using HFONT = std::uint16_t;
using HICON = std::uint16_t;
using HCURSOR = std::uint16_t;
using HGLOBAL = std::uint16_t;

using WPARAM = std::uint16_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
using COLORREF = std::uint32_t;

// BOOL is a plain int, so a true answer may be some nonzero number other than 1. Test against
// FALSE or zero; a comparison with TRUE would miss a 2.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Coordinates are full ints, wider than the 16-bit halves of an lParam. A point packed with
// MAKELPARAM keeps only the low 16 bits of each coordinate.
struct POINT {
    int x = 0;
    int y = 0;
};

// Holds four edges, not a corner and a size: the width is right - left. Brace initialisation
// follows the field order, so left and top come before right and bottom.
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
};

// The DWORD parameter lets a negative lParam in with its bits unchanged. The half comes back
// unsigned: a coordinate of -5 packed as 0xFFFB reads as 65531 until it is cast to a signed 16-bit
// type.
constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
// The shift works on an unsigned value, so no sign bits come in from the left: HIWORD(0x80000005)
// is 0x8000.
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Both halves are widened to DWORD first; without that, `hi` would be promoted to int and a set
// top bit shifted into its sign. MAKELPARAM(5, 0x8000) has the bits 0x80000005, a negative LPARAM,
// from which LOWORD and HIWORD recover 5 and 0x8000.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
// Can pass the result straight on because LONG and LPARAM are the same 32-bit signed type.
constexpr LONG MAKELONG(WORD lo, WORD hi) { return MAKELPARAM(lo, hi); }

// ---- colours -------------------------------------------------------------------------------
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    // Red goes into the lowest byte, so RGB(0x12, 0x34, 0x56) is 0x00563412. Pixels written as
    // 0xAARRGGBB have red and blue the other way round and cannot be used as a COLORREF unchanged.
    // The top byte stays 0.
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
// The 1 in the top byte marks a palette index rather than a colour; a 16-bit index cannot reach
// that byte. PALETTEINDEX(7) is 0x01000007.
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }
// The three extractors ignore the top byte, so a palette index must be resolved to a colour first:
// PALETTEINDEX(7) would otherwise read as red 7, green 0, blue 0.
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// ---- window styles -------------------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// This is WS_BORDER and WS_DLGFRAME together (0x00800000 | 0x00400000). A test for a caption must
// compare both bits, since a window with only a border also gives a nonzero result.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_TABSTOP share their bits with WS_MINIMIZEBOX and WS_MAXIMIZEBOX. Which meaning
// holds depends on whether the window is a control or a framed window, so check that before
// testing the bit.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Belongs to the separate extended style, the one GWL_EXSTYLE names; in the ordinary style the
// same bit is BS_DEFPUSHBUTTON or SS_CENTER for a control.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD DS_SYSMODAL = 0x0002;

// ---- class styles --------------------------------------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_SAVEBITS = 0x0800;

// ---- control styles and notifications ------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x00;
// The button kinds are values in the low four bits, not flags: BS_AUTOCHECKBOX (3) contains the
// bits of both 1 and 2. Mask, then compare: 0x23 is BS_LEFTTEXT with kind 3.
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_CHECKBOX = 0x02;
constexpr DWORD BS_AUTOCHECKBOX = 0x03;
constexpr DWORD BS_RADIOBUTTON = 0x04;
constexpr DWORD BS_GROUPBOX = 0x07;
constexpr DWORD BS_AUTORADIOBUTTON = 0x09;
constexpr DWORD BS_OWNERDRAW = 0x0B;
constexpr DWORD BS_LEFTTEXT = 0x20;
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_PAINT = 1;
constexpr WORD BN_HILITE = 2;
constexpr WORD BN_UNHILITE = 3;
constexpr WORD BN_DISABLE = 4;
constexpr WORD BN_DOUBLECLICKED = 5;

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501;

constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
// The static kinds are also whole values: 0x0C is one kind, to be matched by equality after
// masking.
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;

// ---- messages ------------------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
// The FIRST and LAST names bound a range for filtering and are no messages of their own;
// WM_KEYFIRST equals WM_KEYDOWN, so a switch cannot have a case for both.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
// Each system key message is its plain counterpart plus 4: WM_KEYDOWN 0x0100 becomes 0x0104, and
// WM_CHAR 0x0102 becomes 0x0106.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSDEADCHAR = 0x0107;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
// Button messages run in threes, down, up and double click, for left, right and middle. Adding 3
// to a left-button message gives the right-button one.
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSELAST = 0x0209;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_USER = 0x0400;

// Control messages (class-specific, so their numbers overlap between classes).
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;
constexpr UINT BM_GETSTATE = WM_USER + 2;
constexpr UINT BM_SETSTATE = WM_USER + 3;
constexpr UINT BM_SETSTYLE = WM_USER + 4;
// The same number as BM_GETCHECK and DM_GETDEFID (0x0400), so a sender must know the class of the
// window it addresses.
constexpr UINT EM_GETSEL = WM_USER + 0;
constexpr UINT EM_SETSEL = WM_USER + 1;
constexpr UINT EM_LIMITTEXT = WM_USER + 21;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;

// BM_GETSTATE bits.
constexpr WORD BST_CHECKED = 0x0003;  // check state mask
// The three masks do not overlap, so one word carries them all: 0x0009 is check state 1 with the
// focus.
constexpr WORD BST_FOCUS = 0x0008;
constexpr WORD BST_PUSHED = 0x0004;

// WM_GETDLGCODE answers.
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
// A second name for the bit of DLGC_WANTALLKEYS; an answer cannot ask for one without the other.
constexpr UINT DLGC_WANTMESSAGE = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

// WM_CTLCOLOR types (high word of lParam).
constexpr WORD CTLCOLOR_MSGBOX = 0;
constexpr WORD CTLCOLOR_EDIT = 1;
constexpr WORD CTLCOLOR_LISTBOX = 2;
constexpr WORD CTLCOLOR_BTN = 3;
constexpr WORD CTLCOLOR_DLG = 4;
constexpr WORD CTLCOLOR_SCROLLBAR = 5;
constexpr WORD CTLCOLOR_STATIC = 6;

// WM_SIZE types, WM_ACTIVATE states, hit-test codes, system commands.
constexpr WORD SIZE_RESTORED = 0;
constexpr WORD SIZE_MINIMIZED = 1;
constexpr WORD SIZE_MAXIMIZED = 2;
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;
// Negative, so hit codes are ints. Stored in a WORD it becomes 0xFFFF, which no longer equals -1
// unless it is cast back to a signed 16-bit type.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTBORDER = 18;
constexpr WORD SC_CLOSE = 0xF060;

// Mouse key bits of wParam.
constexpr WORD MK_LBUTTON = 0x0001;
constexpr WORD MK_RBUTTON = 0x0002;
constexpr WORD MK_SHIFT = 0x0004;
constexpr WORD MK_CONTROL = 0x0008;
// These bits are not the VK_ numbers of the same buttons: VK_MBUTTON is 4, which here means
// MK_SHIFT.
constexpr WORD MK_MBUTTON = 0x0010;

// ---- virtual keys --------------------------------------------------------------------------
constexpr int VK_LBUTTON = 0x01;
// Letters and digits have no names in this list: vk_from_dom returns their ASCII codes, such as
// 0x41 for A and 0x35 for 5, and no name here takes a number in those ranges.
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;  // Ctrl+Break
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
// One number serves both Shift keys, as VK_CONTROL and VK_MENU do for their pairs, so the virtual
// key alone does not tell left from right.
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// The function keys must stay consecutive, because vk_from_dom computes VK_F1 + n - 1: F10 gives
// 0x70 + 9 = 0x79, and F16 gives 0x7F, the last it accepts.
constexpr int VK_F1 = 0x70;
constexpr int VK_F10 = 0x79;
constexpr int VK_F16 = 0x7F;

// ---- show commands, GetWindow relations, window longs --------------------------------------
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
// Negative offsets name the window's built-in fields. GWL_ marks a 32-bit field and GWW_ a 16-bit
// one, so the prefix tells which width to read or write.
constexpr int GWL_WNDPROC = -4;
constexpr int GWW_HINSTANCE = -6;
constexpr int GWW_HWNDPARENT = -8;
constexpr int GWW_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// ---- PeekMessage -----------------------------------------------------------------------------
constexpr UINT PM_NOREMOVE = 0x0000;
// The bit to test for removal; PM_NOREMOVE is 0 and shows only as its absence.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// ---- system metrics, system colours ---------------------------------------------------------
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
// The numbering jumps here from 17 to 28 and again later, so a table indexed by metric needs 38
// slots, not one per name.
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
// An alias of COLOR_BACKGROUND, so a switch can name only one of them.
constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
// The last index of an unbroken run from 0, so a table of 21 colours can be indexed directly.
constexpr int COLOR_BTNHIGHLIGHT = 20;

// ---- message boxes, icons, cursors ---------------------------------------------------------
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
// The icon is a value in the second hex digit, not a set of flags: 0x30 contains the bits of both
// the hand and the question mark. Mask with 0x00F0 and compare; 0x0034 is this icon with MB_YESNO.
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr WORD IDI_APPLICATION = 32512;
constexpr WORD IDI_HAND = 32513;
constexpr WORD IDI_QUESTION = 32514;
constexpr WORD IDI_EXCLAMATION = 32515;
constexpr WORD IDI_ASTERISK = 32516;
// Cursor numbers overlap the icon numbers (IDI_APPLICATION is also 32512), so the kind of resource
// must be known along with the number.
constexpr WORD IDC_ARROW = 32512;
constexpr WORD IDC_IBEAM = 32513;
constexpr WORD IDC_WAIT = 32514;

// ---- scroll bars -----------------------------------------------------------------------------
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

// ---- GDI --------------------------------------------------------------------------------------
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
// A bit within the answer to RASTERCAPS, unlike the names above it, which are indexes of what to
// ask.
constexpr int RC_PALETTE = 0x0100;

// Brushes, pens, the font and the palette share one numbering without clashes, so a single lookup
// can serve them all; NULL_BRUSH and HOLLOW_BRUSH are the same object.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_PALETTE = 15;

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr DWORD PATCOPY = 0x00F00021;
// Bits 16 to 23 are the operation's truth table, with 0xF0 for the pattern and 0xAA for the
// destination: 0xF0 ^ 0xAA = 0x5A here, and the inverse of 0xAA is the 0x55 of DSTINVERT.
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};

// A logical palette. Our platform keeps room for the largest palette it supports (256
// entries) in the structure itself; palNumEntries says how many are used.
struct LOGPALETTE {
    WORD palVersion = 0x300;
    // The type allows counts above 256, so whoever sets it must keep within the array below.
    WORD palNumEntries = 0;
    // Entries past the count stay zeroed. The array is stored inline, so each palette takes about
    // 1 KB, and a copy of the structure copies all 256 entries.
    PALETTEENTRY palPalEntry[256];
};

// By GDI's convention the height is ascent plus descent and already includes the internal leading;
// the external leading is extra space between lines and is added on top.
struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
};

}  // namespace platform
