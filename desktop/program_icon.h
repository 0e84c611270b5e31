// The program's icon: the desktop theme's "quelmo" when one is installed, else the PNGs built
// into the program, so a copy that was never installed shows it too.
#pragma once

#include <QIcon>

namespace quelmo {

QIcon ProgramIcon();

}  // namespace quelmo
