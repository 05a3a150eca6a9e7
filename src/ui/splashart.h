#pragma once
// The splash window's picture, drawn at start-up: the product name and the module with its eight
// thermocouple inputs.

#include <QPixmap>

namespace vx16t {

inline constexpr int kSplashPictureWidth = 800;
inline constexpr int kSplashPictureHeight = 641;

QPixmap SplashPicture();

} // namespace vx16t
