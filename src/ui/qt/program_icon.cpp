// The icon's images are compiled in as resources. In a static library nothing
// refers to the resource's object file, so it must be registered by hand
// before the first use or the linker drops it.
#include "ui/qt/program_icon.h"

#include <mutex>

// Outside every namespace, as the resource registration requires.
static void RegisterIconResources() { Q_INIT_RESOURCE(tavrolunde); }

namespace tavrolunde::ui {

QIcon ProgramIcon() {
  static std::once_flag registered;
  std::call_once(registered, RegisterIconResources);
  QIcon icon;
  icon.addFile(QStringLiteral(":/tavrolunde/icons/tavrolunde-32.png"), QSize(32, 32));
  icon.addFile(QStringLiteral(":/tavrolunde/icons/tavrolunde-16.png"), QSize(16, 16));
  return icon;
}

}  // namespace tavrolunde::ui
