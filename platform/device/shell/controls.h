// The dialog controls: windows of the "BUTTON", "EDIT" and "STATIC" classes
// whose state (a Control of their dialog) lives in GWLP_USERDATA.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/api/shell.h"

namespace device::shell {

struct Dialog;

enum class ControlKind {
    Text,     // static text, left, centred or right, SS_SUNKEN for an edge
    Picture,  // SS_BITMAP static
    Icon,     // the message box's information icon
    GroupBox,
    PushButton,
    DefaultPushButton,
    CheckBox,
    RadioButton,
    LineEdit,  // single-line edit
    TextView,  // multi-line read-only edit with its scroll bar
};

// Default EM_LIMITTEXT of a single-line edit.
constexpr std::size_t DefaultTextLimit = 30000;

struct LineEditState {
    std::wstring text;
    std::size_t caret = 0;
    std::size_t firstShown = 0;  // first character drawn: the horizontal scroll
    std::size_t limit = DefaultTextLimit;
};

struct TextViewState {
    std::wstring text;
    std::vector<std::wstring> lines;
    int firstLine = 0;
    int grabOffset = -1;  // while the thumb is dragged: the stylus below its top
};

struct Control {
    HWND window = nullptr;
    Dialog* dialog = nullptr;
    ControlKind kind = ControlKind::Text;
    WORD id = 0;
    DWORD style = 0;
    DWORD extendedStyle = 0;
    int group = 0;  // radio groups: a WS_GROUP item starts the next one
    RECT rect{};    // in the dialog's client coordinates
    bool checked = false;
    bool pressed = false;   // the stylus went down on it and is still over it
    bool tracking = false;  // the stylus went down on it and is not yet up
    bool focused = false;
    HBITMAP picture = nullptr;
    LineEditState edit;
    TextViewState view;
};

// The kind of a template item; false for a class the shell does not know.
bool controlKind(LPCWSTR windowClass, DWORD style, ControlKind* kind);
void registerControlClasses();
// Creates the control's window in its dialog; false when that failed.
bool createControlWindow(Control& control, LPCWSTR text, WORD resource);

void setControlText(Control& control, LPCWSTR text);
std::wstring controlText(const Control& control);
void setChecked(Control& control, bool checked);
bool takesFocus(const Control& control);
// A stop of Tab and Shift+Tab: a control with a tab stop, a push button, a
// check box, a group's checked radio button (its first while none is), an
// edit or a text view; visible and enabled.
bool takesKeyboardFocus(const Control& control);
// Space on a button: presses it as a tap does (a check box toggles, a radio
// button is checked).
void clickButton(Control& control);
void repaintControl(const Control& control);
// WM_DESTROY: the capture released, the picture freed, the state detached.
void detachControl(Control& control);

// Window procedures of the control classes.
LRESULT buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Edits with WS_BORDER or WS_EX_CLIENTEDGE draw a sunken edge. Multi-line
// edits are read-only views of their text.
bool hasEditEdge(const Control& control);
// The parts of the edit procedure, by kind.
LRESULT lineEditMessage(Control& control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT textViewMessage(Control& control, UINT message, WPARAM wParam, LPARAM lParam);
void setLineEditText(Control& control, const std::wstring& text);
void setTextViewText(Control& control, const std::wstring& text);

// EM_GETLINE: copies up to the capacity held in the buffer's first word,
// without a terminator; returns the characters copied.
LRESULT copyLine(const std::wstring& line, LPARAM buffer);

}  // namespace device::shell
