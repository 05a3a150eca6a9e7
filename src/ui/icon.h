#pragma once
// The tool's own icon, drawn at start-up; no image file is shipped.

#include <QIcon>

namespace vx16t {

QIcon AppIcon();

} // namespace vx16t
