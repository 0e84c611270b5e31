#include "desktop/program_icon.h"

#include <QString>

namespace quelmo {

QIcon ProgramIcon() {
  QIcon builtIn;
  // The sizes the build draws from the SVG (desktop/CMakeLists.txt).
  for (int size : {16, 32, 48, 64, 128, 256}) {
    builtIn.addFile(QStringLiteral(":/icons/%1x%1/quelmo.png").arg(size), QSize(size, size));
  }
  return QIcon::fromTheme(QStringLiteral("quelmo"), builtIn);
}

}  // namespace quelmo
