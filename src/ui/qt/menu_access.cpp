// Menu lookups by command and by position. A popup's own action (its title in
// the parent menu) carries no command, so a command search never stops there.
#include "ui/qt/menu_access.h"

#include <QMenu>
#include <QVariant>

namespace tavrolunde::ui {

namespace {

// Stored on the action itself, so the remembered state goes away with the action and needs no
// table beside it.
constexpr const char* kCheckStateProperty = "tavrolundeCheckState";

}  // namespace

int CommandOf(const QAction* action) {
  const QVariant command = action->data();
  return command.isValid() ? command.toInt() : 0;
}

void SetCommand(QAction* action, int command) { action->setData(command); }

QAction* FindCommand(const QWidget* menu, int command) {
  // CommandOf gives 0 for an action without data, so a search for 0 would stop at the first popup
  // title. The null check ends the recursion below plain items.
  if (menu == nullptr || command == 0) return nullptr;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    if (CommandOf(action) == command) return action;
    if (QAction* inner = FindCommand(action->menu(), command)) return inner;
  }
  return nullptr;
}

QAction* ActionAt(const QMenuBar* bar, const platform::MenuPath& path) {
  if (path.empty()) return nullptr;
  const QWidget* menu = bar;
  QAction* action = nullptr;
  // For {1, 0}, step 1 takes the second popup's title and moves into its menu, then step 0 takes
  // that menu's first action. Separators count as positions.
  for (int position : path) {
    if (menu == nullptr) return nullptr;
    const QList<QAction*> actions = menu->actions();
    if (position < 0 || position >= actions.size()) return nullptr;
    action = actions[position];
    menu = action->menu();
  }
  return action;
}

QWidget* MenuAt(const QMenuBar* bar, const platform::MenuPath& path) {
  // ActionAt gives null for an empty path, so the bar is answered here.
  if (path.empty()) return const_cast<QMenuBar*>(bar);
  QAction* action = ActionAt(bar, path);
  return action != nullptr ? action->menu() : nullptr;
}

uint32_t CheckStateOf(const QAction* action) {
  const QVariant state = action->property(kCheckStateProperty);
  return state.isValid() ? state.toUInt() : platform::kMenuUnchecked;
}

void SetCheckState(QAction* action, uint32_t state) {
  const bool checked = (state & platform::kMenuChecked) != 0;
  // Only a checkable action can hold a mark, so this precedes setChecked. Unchecking leaves it
  // checkable, which keeps it within RestoreCheckStates' reach.
  if (checked) action->setCheckable(true);
  // Other bits in `state` are dropped, because RestoreCheckStates compares for equality with
  // kMenuChecked.
  action->setProperty(kCheckStateProperty, checked ? platform::kMenuChecked : platform::kMenuUnchecked);
  action->setChecked(checked);
}

void RestoreCheckStates(const QWidget* menu) {
  if (menu == nullptr) return;
  for (QAction* action : menu->actions()) {
    if (action->isCheckable()) action->setChecked(CheckStateOf(action) == platform::kMenuChecked);
    RestoreCheckStates(action->menu());
  }
}

}  // namespace tavrolunde::ui
