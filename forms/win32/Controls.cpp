#include "Controls.h"

#include "platform/win32/GLPanel.h"

TPanelLook* LookOf(HWND panel) {
    return reinterpret_cast<TPanelLook*>(GetWindowLongPtrW(panel, GWLP_USERDATA));
}

// Messages that the controls on a panel send to their parent go on to the dialog.
static bool IsForTheDialog(UINT message) {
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

static LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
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

TLabelText* TextOf(HWND label) {
    return reinterpret_cast<TLabelText*>(GetWindowLongPtrW(label, GWLP_USERDATA));
}

static LRESULT CALLBACK LabelProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam) {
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
static LRESULT CALLBACK PreviewProc(HWND preview, UINT message, WPARAM wParam, LPARAM lParam) {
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

void RegisterControlClasses(HINSTANCE instance) {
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
