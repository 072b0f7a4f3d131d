#include "TumbraU3.h"

#include <windowsx.h>

#include <cstring>
#include <utility>
#include <vector>

#include "clock/About.h"
#include "clock/Exception.h"
#include "clock/Face.h"
#include "clock/SettingsFile.h"
#include "forms/win32/Pictures.h"
#include "platform/win32/Text.h"

namespace {

// The form's size and its controls' places, in pixels of a 96 dpi screen; positions are
// relative to the parent's client area.
constexpr int kClientWidth = 353;
constexpr int kClientHeight = 464;

struct TPlace {
    int Left, Top, Width, Height;
};

constexpr TPlace kLanguageButton{8, 8, 38, 26};  // the first; each next one 38 to the right
constexpr TPlace kPanel1{8, 40, 337, 201};
constexpr TPlace kPanel2{8, 247, 337, 42};
constexpr TPlace kCheckBox1{17, 16, 112, 17};
constexpr TPlace kCheckBox2{169, 15, 128, 17};
constexpr TPlace kPanel3{8, 295, 337, 130};
constexpr TPlace kLabel1{19, 16, 75, 16};
constexpr TPlace kLabel2{20, 46, 109, 16};
constexpr TPlace kPanel6{135, 8, 194, 25};
constexpr TPlace kSpeedButton9{2, 2, 190, 21};
constexpr TPlace kPanel7{135, 39, 194, 25};
constexpr TPlace kSpeedButton10{2, 2, 191, 22};
constexpr TPlace kPanel4{17, 80, 112, 33};
constexpr TPlace kSpeedButton1{2, 2, 109, 30};
constexpr TPlace kPanel5{135, 80, 194, 33};
constexpr TPlace kBitBtn1{160, 431, 89, 26};
constexpr TPlace kBitBtn2{256, 431, 89, 26};
// The tops of the About labels on Panel1; their left edges centre them.
constexpr int kLinkLabelTops[5] = {24, 72, 95, 118, 181};

enum : int {
    kIdCheckBox1 = 101,
    kIdCheckBox2,
    kIdSpeedButton1,
    kIdSpeedButton9,
    kIdSpeedButton10,
    kIdLanguage0 = 120,  // SpeedButton2 ... SpeedButton8
};
constexpr UINT_PTR kTimer1 = 1;

const wchar_t* const kPanelClass = L"TumbraPanel";
const wchar_t* const kLabelClass = L"TumbraLabel";
const wchar_t* const kPreviewClass = L"TumbraPreview";
const wchar_t* const kHandProperty = L"TumbraHand";
const wchar_t* const kDownProperty = L"TumbraDown";

// What a panel paints: its bevel, its own colour or the dialog's, and an optional caption.
struct TPanelLook {
    UINT Edge = BDR_SUNKENOUTER;
    bool OwnColor = false;
    COLORREF Color = 0;
    std::wstring Caption;
    HFONT Font = nullptr;
    COLORREF TextColor = 0;
};

TPanelLook* LookOf(HWND panel) {
    return reinterpret_cast<TPanelLook*>(GetWindowLongPtrW(panel, GWLP_USERDATA));
}

// Messages that the controls on a panel send to their parent go on to the dialog.
bool IsForTheDialog(UINT message) {
    switch (message) {
        case WM_COMMAND:
        case WM_DRAWITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return true;
        default:
            return false;
    }
}

// The hand cursor over the speed buttons; the button asks its parent first.
bool SetHandCursor(WPARAM wParam) {
    if (GetPropW(reinterpret_cast<HWND>(wParam), kHandProperty) != nullptr) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return true;
    }
    return false;
}

LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsForTheDialog(message)) {
        return SendMessageW(GetParent(panel), message, wParam, lParam);
    }
    switch (message) {
        case WM_SETCURSOR:
            if (SetHandCursor(wParam)) {
                return TRUE;
            }
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(panel, &paint);
            RECT client;
            GetClientRect(panel, &client);
            const TPanelLook* look = LookOf(panel);
            // The swatches and the sample paint their own colour, whatever the theme.
            HBRUSH brush = look != nullptr && look->OwnColor ? CreateSolidBrush(look->Color)
                                                             : GetSysColorBrush(COLOR_BTNFACE);
            FillRect(dc, &client, brush);
            if (look != nullptr && look->OwnColor) {
                DeleteObject(brush);
            }
            if (look != nullptr && !look->Caption.empty()) {
                HGDIOBJ old = SelectObject(dc, look->Font);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, look->TextColor);
                DrawTextW(dc, look->Caption.c_str(), static_cast<int>(look->Caption.size()),
                          &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                SelectObject(dc, old);
            }
            DrawEdge(dc, &client, look != nullptr ? look->Edge : BDR_SUNKENOUTER, BF_RECT);
            EndPaint(panel, &paint);
            return 0;
        }
        case WM_NCDESTROY:
            delete LookOf(panel);
            SetWindowLongPtrW(panel, GWLP_USERDATA, 0);
            break;
        default:
            break;
    }
    return DefWindowProcW(panel, message, wParam, lParam);
}

// An About label: white letters with a thin dark outline and nothing else, over the preview.
// The window is cut to the shape of its letters, so the preview shows between them.
struct TLabelText {
    std::wstring Text;
    HFONT Font = nullptr;
};

TLabelText* TextOf(HWND label) {
    return reinterpret_cast<TLabelText*>(GetWindowLongPtrW(label, GWLP_USERDATA));
}

LRESULT CALLBACK LabelProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCHITTEST:
            // Clicks go through to the preview: no label reacts to them.
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(label, &paint);
            RECT client;
            GetClientRect(label, &client);
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            if (const TLabelText* text = TextOf(label)) {
                HGDIOBJ old = SelectObject(dc, text->Font);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, RGB(0x10, 0x10, 0x10));
                for (int dy = 0; dy <= 2; ++dy) {
                    for (int dx = 0; dx <= 2; ++dx) {
                        if (dx != 1 || dy != 1) {
                            TextOutW(dc, dx, dy, text->Text.c_str(),
                                     static_cast<int>(text->Text.size()));
                        }
                    }
                }
                SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
                TextOutW(dc, 1, 1, text->Text.c_str(), static_cast<int>(text->Text.size()));
                SelectObject(dc, old);
            }
            EndPaint(label, &paint);
            return 0;
        }
        case WM_NCDESTROY:
            delete TextOf(label);
            SetWindowLongPtrW(label, GWLP_USERDATA, 0);
            break;
        default:
            break;
    }
    return DefWindowProcW(label, message, wParam, lParam);
}

// The region of a text's letters drawn at (1, 1) and one pixel around them.
HRGN LetterRegion(HDC dc, const std::wstring& text) {
    BeginPath(dc);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 1, 1, text.c_str(), static_cast<int>(text.size()));
    EndPath(dc);
    HRGN letters = PathToRegion(dc);
    HRGN outline = CreateRectRgn(0, 0, 0, 0);
    if (letters == nullptr) {
        return outline;
    }
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            OffsetRgn(letters, dx, dy);
            CombineRgn(outline, outline, letters, RGN_OR);
            OffsetRgn(letters, -dx, -dy);
        }
    }
    DeleteObject(letters);
    return outline;
}

// The preview's window: its own device context, which the OpenGL surface keeps, and no
// background of its own. A repaint means the screen lost the last frame.
LRESULT CALLBACK PreviewProc(HWND preview, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            if (auto* panel =
                    reinterpret_cast<TWin32GLPanel*>(GetWindowLongPtrW(preview, GWLP_USERDATA))) {
                panel->MarkContentLost();
            }
            ValidateRect(preview, nullptr);
            return 0;
        default:
            return DefWindowProcW(preview, message, wParam, lParam);
    }
}

void RegisterClasses(HINSTANCE instance) {
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof(panel);
    panel.lpfnWndProc = PanelProc;
    panel.hInstance = instance;
    panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    panel.lpszClassName = kPanelClass;
    RegisterClassExW(&panel);

    WNDCLASSEXW label = panel;
    label.lpfnWndProc = LabelProc;
    label.lpszClassName = kLabelClass;
    RegisterClassExW(&label);

    WNDCLASSEXW preview = panel;
    preview.style = CS_OWNDC;
    preview.lpfnWndProc = PreviewProc;
    preview.lpszClassName = kPreviewClass;
    RegisterClassExW(&preview);
}

HFONT MakeFont(const wchar_t* face, int pixelHeight, bool bold) {
    return CreateFontW(-pixelHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The DPI of the monitor a window is on, where the system can tell it per window.
UINT DpiOf(HWND window) {
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<TGetDpiForWindow>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi != 0) {
            return dpi;
        }
    }
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// An empty dialog template: the controls are made in pixels when the dialog starts.
struct alignas(DWORD) TEmptyTemplate {
    DLGTEMPLATE Header;
    WORD Menu = 0;
    WORD Class = 0;
    WORD Title = 0;
};

}  // namespace

TForm3::TForm3(TApplication& app) : FApp(app) {}

TForm3::~TForm3() {
    for (HFONT font : {FFormFont, FTitleFont, FLineFont, FSampleFont}) {
        if (font != nullptr) {
            DeleteObject(font);
        }
    }
}

void TForm3::Show() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterClasses(instance);
    // The program's own hidden window owns the dialog, so that the dialog has no task-bar
    // entry of its own.
    HWND application = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       instance, nullptr);
    TEmptyTemplate form{};
    form.Header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
    form.Header.dwExtendedStyle = WS_EX_CONTROLPARENT;
    DialogBoxIndirectParamW(instance, &form.Header, application, DialogProc,
                            reinterpret_cast<LPARAM>(this));
    DestroyWindow(application);
    FApp.CloseMainForm();
}

INT_PTR CALLBACK TForm3::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* form = reinterpret_cast<TForm3*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        form->FWindow = window;
        return form->Handle(message, wParam, lParam);
    }
    auto* form = reinterpret_cast<TForm3*>(GetWindowLongPtrW(window, DWLP_USER));
    return form != nullptr ? form->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR TForm3::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            FDpi = DpiOf(FWindow);
            // The design caption, until the first tick gives the language's.
            SetWindowTextW(FWindow, L"^");
            // The window that asked for the settings waits, disabled, until the dialog is gone.
            if (FOwnerWindow != nullptr) {
                EnableWindow(FOwnerWindow, FALSE);
            }
            MakeFonts();
            CreateControls();
            Layout();
            FApp.Guard([this] { FormCreate(); });
            SetTimer(FWindow, kTimer1, kTickMs, nullptr);
            // The keyboard starts on "OK", the first control of the tab order.
            SetFocus(BitBtn1);
            return FALSE;
        case WM_TIMER:
            if (wParam == kTimer1) {
                FApp.Guard([this] { Timer1Timer(); });
            }
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            if (code != BN_CLICKED) {
                return FALSE;
            }
            switch (id) {
                case IDOK:
                    FApp.Guard([this] { BitBtn1Click(); });
                    return TRUE;
                case IDCANCEL:
                    // "Cancel", Escape and the close box.
                    FApp.Guard([this] { BitBtn2Click(); });
                    return TRUE;
                case kIdCheckBox1:
                    FApp.Guard([this] { CheckBox1Click(); });
                    return TRUE;
                case kIdCheckBox2:
                    FApp.Guard([this] { CheckBox2Click(); });
                    return TRUE;
                case kIdSpeedButton9:
                    FApp.Guard([this] { SpeedButton9Click(); });
                    return TRUE;
                case kIdSpeedButton10:
                    FApp.Guard([this] { SpeedButton10Click(); });
                    return TRUE;
                case kIdSpeedButton1:
                    FApp.Guard([this] { SpeedButton1Click(); });
                    return TRUE;
                default:
                    if (id >= kIdLanguage0 && id < kIdLanguage0 + 7) {
                        // One button of the group is down; pressing it again changes nothing.
                        FLanguage = id - kIdLanguage0;
                        for (HWND button : FLanguageButtons) {
                            InvalidateRect(button, nullptr, FALSE);
                        }
                        return TRUE;
                    }
                    return FALSE;
            }
        }
        case WM_DRAWITEM:
            DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            SetWindowLongPtrW(FWindow, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_SETCURSOR:
            if (SetHandCursor(wParam)) {
                SetWindowLongPtrW(FWindow, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        case WM_DPICHANGED: {
            FDpi = HIWORD(wParam);
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(FWindow, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            MakeFonts();
            Layout();
            if (FClock) {
                FClock->Resize();
            }
            return TRUE;
        }
        case WM_DESTROY:
            KillTimer(FWindow, kTimer1);
            FApp.Guard([this] { FormDestroy(); });
            return TRUE;
        default:
            return FALSE;
    }
}

int TForm3::Scaled(int pixels) const {
    return MulDiv(pixels, static_cast<int>(FDpi), 96);
}

void TForm3::MakeFonts() {
    for (HFONT* font : {&FFormFont, &FTitleFont, &FLineFont}) {
        if (*font != nullptr) {
            DeleteObject(*font);
        }
    }
    FFormFont = MakeFont(L"MS Sans Serif", Scaled(13), false);
    FTitleFont = MakeFont(L"Times New Roman", Scaled(19), true);
    FLineFont = MakeFont(L"Times New Roman", Scaled(13), true);
}

void TForm3::CreateControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto make = [instance](DWORD exStyle, const wchar_t* kind, const wchar_t* text,
                                 DWORD style, HWND parent, int id) {
        return CreateWindowExW(exStyle, kind, text, style | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                               parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                               nullptr);
    };
    const auto panel = [&](HWND parent, UINT edge) {
        HWND window = make(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CLIPCHILDREN, parent, 0);
        auto* look = new TPanelLook;
        look->Edge = edge;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(look));
        return window;
    };
    const auto speedButton = [&](HWND parent, int id, DWORD style) {
        HWND button = make(0, L"BUTTON", L"", BS_OWNERDRAW | style, parent, id);
        SetPropW(button, kHandProperty, reinterpret_cast<HANDLE>(1));
        return button;
    };

    // Made in the tab order: each new window goes below the ones made before it.
    BitBtn1 = make(0, L"BUTTON", L"OK", BS_OWNERDRAW | WS_TABSTOP, FWindow, IDOK);
    BitBtn2 = make(0, L"BUTTON", L"Cancel", BS_OWNERDRAW | WS_TABSTOP, FWindow, IDCANCEL);
    SendMessageW(FWindow, DM_SETDEFID, IDOK, 0);

    Panel1 = panel(FWindow, BDR_SUNKENOUTER);
    for (std::size_t i = 0; i < FLinkLabels.size(); ++i) {
        // "LinkLabel1" ... until the first tick gives them their texts.
        FLinkLabels[i] = make(0, kLabelClass, L"", 0, Panel1, 0);
        auto* text = new TLabelText;
        text->Text = L"LinkLabel" + std::to_wstring(i + 1);
        SetWindowLongPtrW(FLinkLabels[i], GWLP_USERDATA, reinterpret_cast<LONG_PTR>(text));
    }
    // Below the labels, and kept from drawing over them.
    GLPanel = make(0, kPreviewClass, L"", WS_CLIPSIBLINGS, Panel1, 0);
    SetWindowLongPtrW(GLPanel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&FPanel));
    FPanel.SetWindow(GLPanel);

    Panel2 = panel(FWindow, BDR_SUNKENOUTER);
    CheckBox1 =
        make(0, L"BUTTON", L"Format 24 h", BS_AUTOCHECKBOX | WS_TABSTOP, Panel2, kIdCheckBox1);
    CheckBox2 =
        make(0, L"BUTTON", L"Show seconds", BS_AUTOCHECKBOX | WS_TABSTOP, Panel2, kIdCheckBox2);

    Panel3 = panel(FWindow, BDR_SUNKENINNER);
    Panel4 = panel(Panel3, BDR_SUNKENINNER);
    SpeedButton1 = speedButton(Panel4, kIdSpeedButton1, WS_TABSTOP);
    Panel5 = panel(Panel3, BDR_SUNKENINNER);
    LookOf(Panel5)->Caption = L"Tumbra";
    Panel6 = panel(Panel3, BDR_SUNKENINNER);
    SpeedButton9 = speedButton(Panel6, kIdSpeedButton9, WS_TABSTOP);
    Panel7 = panel(Panel3, BDR_SUNKENINNER);
    SpeedButton10 = speedButton(Panel7, kIdSpeedButton10, WS_TABSTOP);
    Label1 = make(0, L"STATIC", L"Frame color:", SS_LEFT | SS_NOPREFIX, Panel3, 0);
    Label2 = make(0, L"STATIC", L"Background color:", SS_LEFT | SS_NOPREFIX, Panel3, 0);

    // Last in the tab order: the keyboard reaches every flag, and Space presses it.
    for (std::size_t i = 0; i < FLanguageButtons.size(); ++i) {
        FLanguageButtons[i] = speedButton(FWindow, kIdLanguage0 + static_cast<int>(i), WS_TABSTOP);
    }

    // What the dialog shows when the stored settings cannot be loaded: the defaults.
    ShowValues(FOpened);
}

void TForm3::Layout() {
    RECT frame{0, 0, Scaled(kClientWidth), Scaled(kClientHeight)};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(FWindow, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(FWindow, GWL_EXSTYLE));
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centred on the monitor the dialog is on.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(FWindow, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    const int left = area.left + std::max(0L, (area.right - area.left - width) / 2);
    const int top = area.top + std::max(0L, (area.bottom - area.top - height) / 2);
    SetWindowPos(FWindow, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    const auto place = [this](HWND window, const TPlace& at) {
        SetWindowPos(window, nullptr, Scaled(at.Left), Scaled(at.Top), Scaled(at.Width),
                     Scaled(at.Height), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (std::size_t i = 0; i < FLanguageButtons.size(); ++i) {
        TPlace at = kLanguageButton;
        at.Left += 38 * static_cast<int>(i);
        place(FLanguageButtons[i], at);
    }
    place(Panel1, kPanel1);
    SetWindowPos(GLPanel, nullptr, 0, 0, Scaled(kPanel1.Width), Scaled(kPanel1.Height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    place(Panel2, kPanel2);
    place(CheckBox1, kCheckBox1);
    place(CheckBox2, kCheckBox2);
    place(Panel3, kPanel3);
    place(Label1, kLabel1);
    place(Label2, kLabel2);
    place(Panel6, kPanel6);
    place(SpeedButton9, kSpeedButton9);
    place(Panel7, kPanel7);
    place(SpeedButton10, kSpeedButton10);
    place(Panel4, kPanel4);
    place(SpeedButton1, kSpeedButton1);
    place(Panel5, kPanel5);
    place(BitBtn1, kBitBtn1);
    place(BitBtn2, kBitBtn2);

    for (HWND window : {BitBtn1, BitBtn2, CheckBox1, CheckBox2, Label1, Label2}) {
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FFormFont), FALSE);
    }
    for (std::size_t i = 0; i < FLinkLabels.size(); ++i) {
        TLabelText* text = TextOf(FLinkLabels[i]);
        text->Font = i == 0 ? FTitleFont : i == 4 ? FFormFont : FLineFont;
        // Sized and centred again for the new fonts.
        const std::wstring shown = text->Text;
        text->Text.clear();
        SetWindowPos(FLinkLabels[i], nullptr, Scaled(76), Scaled(kLinkLabelTops[i]), 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetCenteredText(FLinkLabels[i], shown);
    }
    SetSampleFont(FSample);
    InvalidateRect(FWindow, nullptr, TRUE);
}

void TForm3::FormCreate() {
    FClock = std::make_unique<TTumbra>(&FPanel, FApp.Platform());
    FOpened = EngineValues(*FClock);
    ShowValues(FOpened);
}

void TForm3::FormDestroy() {
    FClock.reset();
    // The window that asked for the settings gets its input and the foreground back.
    if (FOwnerWindow != nullptr) {
        EnableWindow(FOwnerWindow, TRUE);
        SetForegroundWindow(FOwnerWindow);
    }
}

void TForm3::CheckBox1Click() {
    if (FClock) {
        FClock->Set24Hour(Button_GetCheck(CheckBox1) == BST_CHECKED);
    }
}

void TForm3::CheckBox2Click() {
    if (FClock) {
        FClock->SetShowSeconds(Button_GetCheck(CheckBox2) == BST_CHECKED);
    }
}

void TForm3::SpeedButton9Click() {
    if (!ColorDialog1.Execute(FWindow)) {
        return;
    }
    if (FClock) {
        FClock->SetFrameColor(ColorDialog1.Color);
    }
    SetPanelColor(Panel6, ColorDialog1.Color);
}

void TForm3::SpeedButton10Click() {
    if (!ColorDialog2.Execute(FWindow)) {
        return;
    }
    if (FClock) {
        FClock->SetBackColor(ColorDialog2.Color);
    }
    SetPanelColor(Panel5, ColorDialog2.Color);
    SetPanelColor(Panel7, ColorDialog2.Color);
}

void TForm3::SpeedButton1Click() {
    if (!FontDialog1.Execute(FWindow)) {
        return;
    }
    if (FClock) {
        FClock->SetFont(&FontDialog1.Font);
        SetSampleFont(*FClock->GetFont());
    } else {
        SetSampleFont(FontDialog1.Font);
    }
}

void TForm3::BitBtn1Click() {
    // A failed save leaves here before the dialog closes, and the user's choices stay.
    if (!FClock) {
        // The settings could not be loaded when the dialog opened. The engine made now reads
        // them again: if that still fails, the user is told why and the dialog stays open;
        // otherwise it takes only what the user changed here, and the stored rest stays.
        auto clock = std::make_unique<TTumbra>(&FPanel, FApp.Platform());
        ApplyChangedValues(*clock, FOpened, ShownValues());
        FClock = std::move(clock);
        FOpened = EngineValues(*FClock);
        ShowValues(FOpened);
    }
    FClock->SaveSettings();
    EndDialog(FWindow, IDOK);
}

void TForm3::BitBtn2Click() {
    EndDialog(FWindow, IDCANCEL);
}

void TForm3::Timer1Timer() {
    if (FClock) {
        FClock->Render();
    }
    UpdateLanguage();
}

void TForm3::UpdateLanguage() {
    const TLanguage& language = kLanguages[static_cast<std::size_t>(FLanguage)];
    const std::wstring caption = Widen(std::string(language.CaptionPrefix) + FApp.Title());
    // The same text again changes nothing on the screen.
    if (WindowText(FWindow) != caption) {
        SetWindowTextW(FWindow, caption.c_str());
    }
    FCredit1 = Widen(language.Credit1);
    FCredit2 = Widen(language.Credit2);
    UpdateAbout();
}

void TForm3::UpdateAbout() {
    SetCenteredText(FLinkLabels[0], Widen(FApp.Title()));
    SetCenteredText(FLinkLabels[1], Widen(kAuthorLine));
    SetCenteredText(FLinkLabels[2], FCredit1);
    SetCenteredText(FLinkLabels[3], FCredit2);
    SetCenteredText(FLinkLabels[4], Widen(kContactLine));
}

void TForm3::SetCenteredText(HWND label, const std::wstring& text) {
    TLabelText* shown = TextOf(label);
    RECT place;
    GetWindowRect(label, &place);
    MapWindowPoints(nullptr, Panel1, reinterpret_cast<POINT*>(&place), 2);
    int width = place.right - place.left;
    if (shown->Text != text) {
        // The label fits its size to the new text, one pixel of outline around its letters.
        shown->Text = text;
        SetWindowTextW(label, text.c_str());
        HDC dc = GetDC(label);
        HGDIOBJ old = SelectObject(dc, shown->Font);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        width = extent.cx + 2;
        SetWindowPos(label, nullptr, 0, 0, width, extent.cy + 2,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowRgn(label, LetterRegion(dc, text), TRUE);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        InvalidateRect(label, nullptr, FALSE);
    }
    RECT panel;
    GetClientRect(Panel1, &panel);
    // Integer division truncates toward zero, also for a label wider than the panel.
    const int left = (panel.right - width) / 2;
    if (place.left != left) {
        SetWindowPos(label, nullptr, left, place.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TForm3::SetPanelColor(HWND panel, TColor color) {
    TPanelLook* look = LookOf(panel);
    look->OwnColor = true;
    look->Color = color & 0x00FFFFFF;
    InvalidateRect(panel, nullptr, TRUE);
    // The swatch's click area shows the swatch's colour too.
    if (panel == Panel6) {
        InvalidateRect(SpeedButton9, nullptr, TRUE);
    } else if (panel == Panel7) {
        InvalidateRect(SpeedButton10, nullptr, TRUE);
    }
}

void TForm3::ShowValues(const TDialogValues& values) {
    Button_SetCheck(CheckBox1, values.Settings.F24Hour ? BST_CHECKED : BST_UNCHECKED);
    Button_SetCheck(CheckBox2, values.Settings.ShowSeconds ? BST_CHECKED : BST_UNCHECKED);
    ColorDialog1.Color = values.Settings.FrameColor;
    SetPanelColor(Panel6, ColorDialog1.Color);
    ColorDialog2.Color = values.Settings.BackColor;
    SetPanelColor(Panel7, ColorDialog2.Color);
    FontDialog1.Font.Assign(values.Font);
    SetPanelColor(Panel5, ColorDialog2.Color);
    SetSampleFont(values.Font);
}

TDialogValues TForm3::ShownValues() const {
    return {{Button_GetCheck(CheckBox1) == BST_CHECKED, Button_GetCheck(CheckBox2) == BST_CHECKED,
             ColorDialog2.Color, ColorDialog1.Color},
            FontDialog1.Font};
}

void TForm3::SetSampleFont(const TFont& font) {
    FSample.Assign(font);
    FSample.Size = 12;
    LOGFONTW logFont = ToLogFont(FSample);
    logFont.lfHeight = -MulDiv(12, static_cast<int>(FDpi), 72);
    if (FSampleFont != nullptr) {
        DeleteObject(FSampleFont);
    }
    FSampleFont = CreateFontIndirectW(&logFont);
    TPanelLook* look = LookOf(Panel5);
    look->Font = FSampleFont;
    look->TextColor = FSample.Color & 0x00FFFFFF;
    InvalidateRect(Panel5, nullptr, TRUE);
}

void TForm3::DrawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    const double scale = FDpi / 96.0;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    const HWND button = item.hwndItem;

    if (button == SpeedButton9 || button == SpeedButton10) {
        // Flat and empty: the swatch's colour shows through; the focus as a dotted line.
        const TPanelLook* look = LookOf(button == SpeedButton9 ? Panel6 : Panel7);
        HBRUSH brush = CreateSolidBrush(look->Color);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
        if (focused) {
            InflateRect(&rect, -1, -1);
            SetTextColor(
                dc, GetRValue(look->Color) + GetGValue(look->Color) + GetBValue(look->Color) > 384
                        ? RGB(0, 0, 0)
                        : RGB(0xFF, 0xFF, 0xFF));
            SetBkColor(dc, look->Color);
            DrawFocusRect(dc, &rect);
        }
        return;
    }

    for (std::size_t i = 0; i < FLanguageButtons.size(); ++i) {
        if (button == FLanguageButtons[i]) {
            const bool down = static_cast<int>(i) == FLanguage;
            FillRect(dc, &rect, GetSysColorBrush(down ? COLOR_3DLIGHT : COLOR_BTNFACE));
            if (down || pushed) {
                DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT);
            }
            const int language = static_cast<int>(i);
            const int height = static_cast<int>(FlagHeight(language) * scale);
            const int offset = pushed || down ? 1 : 0;
            DrawFlag(dc, language, rect.left + static_cast<int>(2 * scale) + offset,
                     rect.top + (rect.bottom - rect.top - height) / 2 + offset, scale);
            if (focused) {
                InflateRect(&rect, -1, -1);
                SetTextColor(dc, RGB(0, 0, 0));
                SetBkColor(dc, RGB(0xFF, 0xFF, 0xFF));
                DrawFocusRect(dc, &rect);
            }
            return;
        }
    }

    // The push buttons: "OK", "Cancel" and the font button.
    const bool isDefault = button == BitBtn1 && GetFocus() != BitBtn2 &&
                           GetFocus() != SpeedButton1 && GetFocus() != SpeedButton9 &&
                           GetFocus() != SpeedButton10;
    if (isDefault) {
        FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&rect, -1, -1);
    }
    DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    const int shift = pushed ? 1 : 0;
    if (button == SpeedButton1) {
        DrawFontPicture(dc, (rect.left + rect.right - static_cast<int>(16 * scale)) / 2 + shift,
                        (rect.top + rect.bottom - static_cast<int>(15 * scale)) / 2 + shift, scale);
    } else {
        const std::wstring text = WindowText(button);
        HGDIOBJ old = SelectObject(dc, FFormFont);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        const int picture = static_cast<int>(16 * scale);
        const int gap = static_cast<int>(4 * scale);
        const int left = (rect.left + rect.right - (picture + gap + extent.cx)) / 2 + shift;
        const int middle = (rect.top + rect.bottom) / 2 + shift;
        if (button == BitBtn1) {
            DrawOkPicture(dc, left, middle - picture / 2, scale);
        } else {
            DrawCancelPicture(dc, left, middle - picture / 2, scale);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        TextOutW(dc, left + picture + gap, middle - extent.cy / 2, text.c_str(),
                 static_cast<int>(text.size()));
        SelectObject(dc, old);
    }
    if (focused) {
        InflateRect(&rect, -4, -4);
        DrawFocusRect(dc, &rect);
    }
}
