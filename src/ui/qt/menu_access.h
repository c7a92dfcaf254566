// The menu functions of the window port on Qt menus: items found by command or
// by position path, and check states kept as the program set them.
//
// Qt flips a checkable action by itself when the user picks it, but here the
// program flips its marks itself when it handles the command; so every action
// remembers the state the program gave it, and RestoreCheckStates undoes Qt's
// own flip before the command is handed on.
#pragma once

#include <cstdint>

#include <QAction>
#include <QMenuBar>

#include "platform/window.h"

namespace tavrolunde::ui {

// The command an action carries; 0 for separators and popups.
int CommandOf(const QAction* action);
void SetCommand(QAction* action, int command);

// The first action with this command, depth first through the submenus.
QAction* FindCommand(const QWidget* menu, int command);

// The action at a position path ({1, 0}: first item of the second popup);
// null when a position is out of range or a step is not a popup.
QAction* ActionAt(const QMenuBar* bar, const platform::MenuPath& path);

// The menu at a position path; the empty path is the menu bar itself.
QWidget* MenuAt(const QMenuBar* bar, const platform::MenuPath& path);

// The check state the program last gave the action (kMenuChecked or
// kMenuUnchecked), and setting it.
uint32_t CheckStateOf(const QAction* action);
void SetCheckState(QAction* action, uint32_t state);

// Puts every check mark below `menu` back to the state the program set.
void RestoreCheckStates(const QWidget* menu);

}  // namespace tavrolunde::ui
