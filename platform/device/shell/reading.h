// What the dialogs and menus say to a host that reads them out (the page's
// live region): a dialog as it opens, the control the keys give the focus,
// a menu as it opens and the item the keys highlight. UTF-8, one line each.
#pragma once

#include <string>

namespace device::shell {

struct Control;
struct Dialog;
struct Menu;

// Its caption or largest group box first, then its texts in reading order
// (a row's texts together, top to bottom), then its focused control.
std::string dialogReading(const Dialog& dialog);
// The control's text, its kind and state: "Master, radio button, 3 of 3, selected".
std::string controlReading(const Dialog& dialog, const Control& control);
// The item with its place; `withItems` names every item first (the menu has just opened).
std::string menuReading(const Menu& menu, int highlight, bool withItems);

// The readings told to the host, when it reads them.
void tellDialog(const Dialog& dialog);
void tellControl(const Control& control);
void tellMenu(const Menu& menu, int highlight, bool withItems);

}  // namespace device::shell
