#include "TumbraU3.h"

#include <windowsx.h>

#include <cstring>
#include <utility>
#include <vector>

#include "clock/Exception.h"
#include "clock/Face.h"
#include "forms/Layout.h"
#include "forms/win32/Controls.h"
#include "forms/win32/Pictures.h"
#include "platform/win32/Text.h"

namespace {

constexpr TPlace kPanel1 = Form3Place("Panel1");
constexpr TPlace kPanel2 = Form3Place("Panel2");
constexpr TPlace kCheckBox1 = Form3Place("CheckBox1");
constexpr TPlace kCheckBox2 = Form3Place("CheckBox2");
constexpr TPlace kPanel3 = Form3Place("Panel3");
constexpr TPlace kLabel1 = Form3Place("Label1");
constexpr TPlace kLabel2 = Form3Place("Label2");
constexpr TPlace kPanel6 = Form3Place("Panel6");
constexpr TPlace kSpeedButton9 = Form3Place("SpeedButton9");
constexpr TPlace kPanel7 = Form3Place("Panel7");
constexpr TPlace kSpeedButton10 = Form3Place("SpeedButton10");
constexpr TPlace kPanel4 = Form3Place("Panel4");
constexpr TPlace kSpeedButton1 = Form3Place("SpeedButton1");
constexpr TPlace kPanel5 = Form3Place("Panel5");
constexpr TPlace kBitBtn1 = Form3Place("BitBtn1");
constexpr TPlace kBitBtn2 = Form3Place("BitBtn2");
constexpr TPlace kPanel8 = Form3Place("Panel8");
constexpr TPlace kCheckBox3 = Form3Place("CheckBox3");
constexpr TPlace kCheckBox4 = Form3Place("CheckBox4");

enum : int {
    kIdCheckBox1 = 101,
    kIdCheckBox2,
    kIdSpeedButton1,
    kIdSpeedButton9,
    kIdSpeedButton10,
    kIdCheckBox3,
    kIdCheckBox4,
    kIdLanguage0 = 120,  // SpeedButton2 ... SpeedButton8
};
constexpr UINT_PTR kTimer1 = 1;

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
    RegisterControlClasses(instance);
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
                case kIdCheckBox3:
                    FApp.Guard([this] { CheckBox3Click(); });
                    return TRUE;
                case kIdCheckBox4:
                    FApp.Guard([this] { CheckBox4Click(); });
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
            if (TTumbra* clock = FForm->Clock()) {
                clock->Resize();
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
    // The program's switches come after everything the form had before.
    Panel8 = panel(FWindow, BDR_SUNKENOUTER);
    CheckBox3 = make(0, L"BUTTON", L"Clock on every monitor", BS_AUTOCHECKBOX | WS_TABSTOP, Panel8,
                     kIdCheckBox3);
    CheckBox4 = make(0, L"BUTTON", L"Shift slowly against burn-in", BS_AUTOCHECKBOX | WS_TABSTOP,
                     Panel8, kIdCheckBox4);

    // What the dialog shows when the stored settings cannot be loaded: the defaults.
    FForm = std::make_unique<TSettingsForm>(static_cast<ISettingsView&>(*this), FApp.Title());
}

void TForm3::Layout() {
    RECT frame{0, 0, Scaled(kForm3ClientWidth), Scaled(kForm3ClientHeight)};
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
    const TPoint corner = TSettingsForm::PlaceIn(
        {area.left, area.top, area.right - area.left, area.bottom - area.top}, width, height);
    SetWindowPos(FWindow, nullptr, corner.X, corner.Y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    const auto place = [this](HWND window, const TPlace& at) {
        SetWindowPos(window, nullptr, Scaled(at.Left), Scaled(at.Top), Scaled(at.Width),
                     Scaled(at.Height), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (std::size_t i = 0; i < FLanguageButtons.size(); ++i) {
        place(FLanguageButtons[i], kForm3Places[i].Place);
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
    place(Panel8, kPanel8);
    place(CheckBox3, kCheckBox3);
    place(CheckBox4, kCheckBox4);

    for (HWND window :
         {BitBtn1, BitBtn2, CheckBox1, CheckBox2, CheckBox3, CheckBox4, Label1, Label2}) {
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FFormFont), FALSE);
    }
    for (std::size_t i = 0; i < FLinkLabels.size(); ++i) {
        TLabelText* text = TextOf(FLinkLabels[i]);
        text->Font = i == 0 ? FTitleFont : i == 4 ? FFormFont : FLineFont;
        // Sized and centred again for the new fonts.
        const std::wstring shown = text->Text;
        text->Text.clear();
        SetWindowPos(FLinkLabels[i], nullptr, Scaled(76), Scaled(kForm3AboutTops[i]), 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        const int line = static_cast<int>(i);
        SetAboutLeft(line,
                     TSettingsForm::CenteredLeft(AboutWidth(), SetAboutText(line, Narrow(shown))));
    }
    SetSampleFont(FSample);
    InvalidateRect(FWindow, nullptr, TRUE);
}

void TForm3::FormCreate() {
    FForm->FormCreate();
}

void TForm3::FormDestroy() {
    FForm->FormDestroy();
    // The window that asked for the settings gets its input and the foreground back.
    if (FOwnerWindow != nullptr) {
        EnableWindow(FOwnerWindow, TRUE);
        SetForegroundWindow(FOwnerWindow);
    }
}

void TForm3::CheckBox1Click() {
    FForm->CheckBox1Click();
}
void TForm3::CheckBox2Click() {
    FForm->CheckBox2Click();
}
void TForm3::CheckBox3Click() {
    FForm->CheckBox3Click();
}
void TForm3::CheckBox4Click() {
    FForm->CheckBox4Click();
}
void TForm3::SpeedButton9Click() {
    FForm->SpeedButton9Click();
}
void TForm3::SpeedButton10Click() {
    FForm->SpeedButton10Click();
}
void TForm3::SpeedButton1Click() {
    FForm->SpeedButton1Click();
}
void TForm3::BitBtn1Click() {
    FForm->BitBtn1Click();
}
void TForm3::BitBtn2Click() {
    FForm->BitBtn2Click();
}
void TForm3::Timer1Timer() {
    FForm->Timer1Timer();
}

HWND TForm3::Box(TCheck box) const {
    switch (box) {
        case TCheck::Format24:
            return CheckBox1;
        case TCheck::ShowSeconds:
            return CheckBox2;
        case TCheck::EveryMonitor:
            return CheckBox3;
        case TCheck::ScreenCare:
            return CheckBox4;
    }
    return CheckBox1;
}

bool TForm3::Checked(TCheck box) const {
    return Button_GetCheck(Box(box)) == BST_CHECKED;
}

void TForm3::SetChecked(TCheck box, bool on) {
    Button_SetCheck(Box(box), on ? BST_CHECKED : BST_UNCHECKED);
}

bool TForm3::ChooseColor(TSwatch swatch, TColor& color) {
    TColorChooser& chooser = swatch == TSwatch::Frame ? ColorDialog1 : ColorDialog2;
    chooser.Color = color;
    if (!chooser.Execute(FWindow)) {
        return false;
    }
    color = chooser.Color;
    return true;
}

bool TForm3::ChooseFont(TFont& font) {
    FontDialog1.Font.Assign(font);
    if (!FontDialog1.Execute(FWindow)) {
        return false;
    }
    font.Assign(FontDialog1.Font);
    return true;
}

void TForm3::SetSwatchColor(TSwatch swatch, TColor color, TColor cue) {
    FCues[static_cast<int>(swatch)] = cue & 0x00FFFFFF;
    SetPanelColor(swatch == TSwatch::Frame ? Panel6 : Panel7, color);
    if (swatch == TSwatch::Back) {
        SetPanelColor(Panel5, color);
    }
}

int TForm3::DownFlag() const {
    return FLanguage;
}

void TForm3::SetCaption(const std::string& caption) {
    const std::wstring text = Widen(caption);
    // The same text again changes nothing on the screen.
    if (WindowText(FWindow) != text) {
        SetWindowTextW(FWindow, text.c_str());
    }
}

int TForm3::SetAboutText(int line, const std::string& text) {
    const HWND label = FLinkLabels[static_cast<std::size_t>(line)];
    TLabelText* shown = TextOf(label);
    const std::wstring wide = Widen(text);
    if (shown->Text != wide) {
        // The label fits its size to the new text, one pixel of outline around its letters.
        shown->Text = wide;
        SetWindowTextW(label, wide.c_str());
        HDC dc = GetDC(label);
        HGDIOBJ old = SelectObject(dc, shown->Font);
        SIZE extent{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
        SetWindowPos(label, nullptr, 0, 0, extent.cx + 2, extent.cy + 2,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowRgn(label, LetterRegion(dc, wide), TRUE);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        InvalidateRect(label, nullptr, FALSE);
    }
    RECT place;
    GetWindowRect(label, &place);
    return place.right - place.left;
}

void TForm3::SetAboutLeft(int line, int left) {
    const HWND label = FLinkLabels[static_cast<std::size_t>(line)];
    RECT place;
    GetWindowRect(label, &place);
    MapWindowPoints(nullptr, Panel1, reinterpret_cast<POINT*>(&place), 2);
    if (place.left != left) {
        SetWindowPos(label, nullptr, left, place.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int TForm3::AboutWidth() const {
    RECT panel;
    GetClientRect(Panel1, &panel);
    return panel.right;
}

std::unique_ptr<TTumbra> TForm3::MakeEngine() {
    return std::make_unique<TTumbra>(&FPanel, FApp.Platform());
}

IKeyStore& TForm3::KeyStore() {
    return *FApp.Platform().Keys;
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

void TForm3::SetSampleFont(const TFont& font) {
    FSample.Assign(font);
    LOGFONTW logFont = ToLogFont(FSample);
    logFont.lfHeight = -MulDiv(FSample.Size, static_cast<int>(FDpi), 72);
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
            SetTextColor(dc, FCues[button == SpeedButton9 ? 0 : 1]);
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
