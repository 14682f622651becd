/*
 * Puts dialogs, controls and menus into sentences and hands them to the host when it wants them
 * read. The tell functions check reads() first, so no text is built otherwise. dialogReading,
 * controlReading and menuReading compose the words; they take their texts through spoken, which
 * converts to UTF-8 and tidies the spaces, and join parts with appendRow and appendSentence.
 * Nothing is kept between calls: each reading is made afresh from the state passed in.
 */
#include "platform/device/shell/reading.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/device/core/host_access.h"
#include "platform/device/host.h"
#include "platform/device/shell/controls.h"
#include "platform/device/shell/dialog.h"
#include "platform/device/shell/menu.h"
#include "platform/device/shell/shell_window.h"

namespace device::shell {

namespace {

// Each UTF-8 byte after the first carries six bits: U+00E9 becomes C3 A9 and U+20AC becomes E2 82
// AC.
std::string utf8Of(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | ((code >> 12) & 0x0F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// A text as it is read: its lines and runs of spaces (a justified text
// view's) one space each.
std::string spoken(const std::wstring& text)
{
    std::string out;
    bool space = false;
    for (const char c : utf8Of(text)) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            // A space is only noted here and written before the next visible character, so leading
            // and trailing ones vanish: "  New \r\n game " becomes "New game". Comparing bytes
            // works because those of a multi-byte character are all 0x80 or above.
            space = !out.empty();
            continue;
        }
        if (space) {
            out += ' ';
            space = false;
        }
        out += c;
    }
    return out;
}

// The host is asked only once hasHost has said there is one.
bool reads() { return hasHost() && host().readsTrace(); }

bool isText(const Control& control)
{
    return control.kind == ControlKind::Text || control.kind == ControlKind::GroupBox ||
           control.kind == ControlKind::TextView;
}

long area(const RECT& r) { return static_cast<long>(r.right - r.left) * (r.bottom - r.top); }

// The largest group box, which frames the dialog and names it; null without one.
const Control* titleBox(const Dialog& dialog)
{
    const Control* title = nullptr;
    for (const auto& control : dialog.controls) {
        // Boxes without text are passed over, however large. Of two equally large ones the first
        // in control order stays.
        if (control->kind == ControlKind::GroupBox && !controlText(*control).empty() &&
            (title == nullptr || area(control->rect) > area(title->rect))) {
            title = control.get();
        }
    }
    return title;
}

// A row's next text follows a space; a row follows a comma, or only a space
// after a text that ends in punctuation of its own.
void appendRow(std::string& out, const std::string& text, bool sameRow)
{
    if (!out.empty()) {
        const char last = out.back();
        // "Time" and "12" in one row give "Time 12", and "Score" in the next row makes it "Time
        // 12, Score"; after "Name:" the next row follows with just a space.
        out += sameRow || last == ':' || last == '.' || last == ',' ? " " : ", ";
    }
    out += text;
}

// Adds the full stop between sentences, not after the last: "Options" and "Sound" give "Options.
// Sound". An empty part leaves no stray punctuation.
void appendSentence(std::string& out, const std::string& text)
{
    if (text.empty()) {
        return;
    }
    if (!out.empty()) {
        out += out.back() == '.' ? " " : ". ";
    }
    out += text;
}

std::string onOff(bool on, const char* yes, const char* no) { return on ? yes : no; }

// "i of n" among the visible, enabled radio buttons of the control's group.
std::string placeInGroup(const Dialog& dialog, const Control& radio)
{
    int place = 0;
    int count = 0;
    for (const auto& control : dialog.controls) {
        // Hidden and disabled buttons do not count: with the second of three disabled, the third
        // is "2 of 2".
        if (control->kind == ControlKind::RadioButton && control->group == radio.group &&
            (control->style & WS_VISIBLE) && !(control->style & WS_DISABLED)) {
            ++count;
            if (control.get() == &radio) {
                place = count;
            }
        }
    }
    return std::to_string(place) + " of " + std::to_string(count);
}

}  // namespace

std::string controlReading(const Dialog& dialog, const Control& control)
{
    std::string text = spoken(controlText(control));
    switch (control.kind) {
    case ControlKind::RadioButton:
        return text + ", radio button, " + placeInGroup(dialog, control) + ", " +
               onOff(control.checked, "selected", "not selected");
    case ControlKind::CheckBox:
        return text + ", check box, " + onOff(control.checked, "checked", "not checked");
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: return text + ", button";
    case ControlKind::LineEdit: return "edit text, " + (text.empty() ? std::string("blank") : text);
    default: return text;
    }
}

// Reads from the general to the particular: the window's caption, the title box, the texts from
// top to bottom, then the control with the focus.
std::string dialogReading(const Dialog& dialog)
{
    std::string reading = spoken(windowText(dialog.window));
    const Control* title = titleBox(dialog);
    if (title != nullptr) {
        appendSentence(reading, spoken(controlText(*title)));
    }
    std::vector<std::pair<const Control*, std::string>> texts;
    for (const auto& control : dialog.controls) {
        // The title box has been read already, so it is left out of the body.
        std::string text = isText(*control) && control.get() != title
                               ? spoken(controlText(*control))
                               : std::string();
        if (!text.empty()) {
            texts.emplace_back(control.get(), std::move(text));
        }
    }
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
        const RECT& ra = a.first->rect;
        const RECT& rb = b.first->rect;
        // Orders by position, not by the order the controls were created in: top first, then left.
        // Controls at the same point keep their control order.
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    std::string body;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Only texts with exactly the same top count as one row; a pixel's difference makes it a
        // new one.
        const bool sameRow = i > 0 && texts[i].first->rect.top == texts[i - 1].first->rect.top;
        appendRow(body, texts[i].second, sameRow);
    }
    appendSentence(reading, body);
    for (const auto& control : dialog.controls) {
        // A focused text view is not repeated, since its text is already in the body.
        if (control->window == GetFocus() && control->kind != ControlKind::TextView) {
            appendSentence(reading, controlReading(dialog, *control));
        }
    }
    return reading;
}

// `highlight` is an index into all the items, separators included, while the spoken place counts
// only the others. For Open, a separator and Exit with highlight 2, the reading is "Menu, 2 items:
// Open, Exit. Exit, 2 of 2, selected"; without the items it is only the last sentence. A highlight
// of -1 leaves that sentence out.
std::string menuReading(const Menu& menu, int highlight, bool withItems)
{
    std::string reading;
    int count = 0;
    int place = 0;
    std::string items;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        if (menu.items[i].separator) {
            continue;
        }
        ++count;
        place = static_cast<int>(i) == highlight ? count : place;
        items += (items.empty() ? "" : ", ") + spoken(menu.items[i].text);
    }
    if (withItems) {
        reading = "Menu, " + std::to_string(count) + " items: " + items;
    }
    if (highlight >= 0 && highlight < static_cast<int>(menu.items.size())) {
        appendSentence(reading, spoken(menu.items[static_cast<std::size_t>(highlight)].text) +
                                    ", " + std::to_string(place) + " of " + std::to_string(count) +
                                    ", selected");
    }
    return reading;
}

void tellDialog(const Dialog& dialog)
{
    if (reads()) {
        host().dialogShown(dialogReading(dialog));
    }
}

void tellControl(const Control& control)
{
    // A control's reading can depend on its neighbours, such as a radio button's group, so one
    // without a dialog is not read.
    if (reads() && control.dialog != nullptr) {
        host().readOut(controlReading(*control.dialog, control));
    }
}

void tellMenu(const Menu& menu, int highlight, bool withItems)
{
    if (reads()) {
        host().readOut(menuReading(menu, highlight, withItems));
    }
}

}  // namespace device::shell
