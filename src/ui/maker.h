#pragma once
// The maker's web address: the main window's caption ends with it, the splash window links to it.

namespace vx16t {

inline constexpr const char* kMakerUrl = "http://www.kelvaro.example";

} // namespace vx16t
