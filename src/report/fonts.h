#pragma once
// The windows' fonts: "宋体", the families that stand for it, in order, at a given size; and the
// desktop's font, kept unless its face draws one of our characters blank.

#include <QFont>
#include <QString>
#include <QStringList>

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

// The signs of our texts that a CJK face may hold in its character map with an empty outline, so
// that Qt draws a blank instead of taking the next face: WenQuanYi Micro Hei has "℃" that way.
inline constexpr const char* kGlyphProbe = "℃°—";

// Whether every character of `text`, other than spaces, comes out of `font` with an outline, in
// whatever faces Qt picks for them.
bool DrawsAll(const QFont& font, const QString& text);

// `font` as it is when it draws kGlyphProbe whole; otherwise with the first CJK face that does
// in front of its families (a sans one first, as the desktop's), or as it is when none does.
QFont WithFacesThatDraw(const QFont& font, const QString& text = QString::fromUtf8(kGlyphProbe));

} // namespace vx16t
