#include "Window.h"

namespace {

LRESULT CALLBACK HandlerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* handler = reinterpret_cast<TWindowHandler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    if (handler == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return handler->WndProc(window, message, wParam, lParam);
}

const wchar_t* ClassFor(TWindowKind kind) {
    const wchar_t* name = kind == TWindowKind::Clock ? L"TumbraClock" : L"TumbraBlack";
    WNDCLASSEXW c{};
    c.cbSize = sizeof(c);
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &c)) {
        return name;
    }
    c.style = kind == TWindowKind::Clock ? CS_OWNDC | CS_HREDRAW | CS_VREDRAW : 0;
    c.lpfnWndProc = HandlerProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    c.hbrBackground =
        kind == TWindowKind::Clock ? nullptr : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    c.lpszClassName = name;
    RegisterClassExW(&c);
    return name;
}

}  // namespace

HWND CreateHandlerWindow(TWindowHandler& handler, TWindowKind kind, DWORD exStyle, DWORD style,
                         const RECT& bounds, HWND parent, const wchar_t* title) {
    return CreateWindowExW(exStyle, ClassFor(kind), title, style, bounds.left, bounds.top,
                           bounds.right - bounds.left, bounds.bottom - bounds.top, parent, nullptr,
                           GetModuleHandleW(nullptr), &handler);
}
