#pragma once
// The windows' font "宋体": the families that stand for it, in order, at a given size.

#include <QFont>

namespace vx16t {

inline QFont SongtiFont(double pointSize, bool bold = false)
{
    QFont font;
    // "宋体" where it exists, then the CJK fonts that Debian ships.
    font.setFamilies(
        {"SimSun", "宋体", "AR PL UMing CN", "Noto Serif CJK SC", "WenQuanYi Micro Hei"});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace vx16t
