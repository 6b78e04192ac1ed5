#pragma once
// MAINICON, the window's and the application's icon: a dark-blue chart panel
// with a white zig-zag line rising to the right, three stacks of grey coins in
// front of it and two loose coins at the lower left. Drawn in code on a
// 32-unit grid in colours of the standard 16-colour palette, so every size
// comes from the one drawing.

#include <QIcon>
#include <QImage>

namespace quorvan {

// The icon at `size` × `size` pixels on a transparent background; sizes up to
// 32 are drawn without antialiasing, as crisp as the 16-colour original.
[[nodiscard]] QImage PaintMainIcon(int size);

// The icon with every size the desktop asks for.
[[nodiscard]] QIcon MainIcon();

}  // namespace quorvan
