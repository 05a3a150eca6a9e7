#pragma once
// Hands a document or web address to the desktop's default program.

#include <QString>
#include <cstdint>

namespace vx16t::ModOpenFile {

// Show modes as the shell knows them; 4 shows the target's window without activating it.
inline constexpr std::int32_t kShowNoActivate = 4;

// Opens target with its default program and returns at once; whether that worked is not
// reported. A non-empty directory is where a local target is looked for. The desktop decides how
// the program's window comes up, so the show mode is a wish it may not honour.
void ShellOpen(const QString& target, const QString& directory, std::int32_t showMode);

} // namespace vx16t::ModOpenFile
