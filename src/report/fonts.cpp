#include "report/fonts.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

namespace vx16t {

bool DrawsAll(const QFont& font, const QString& text)
{
    // A space's glyph has no outline in any face: only the other characters are laid out.
    QString visible;
    for (const QChar c : text) {
        if (!c.isSpace())
            visible += c;
    }
    QTextLayout layout(visible, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    qsizetype drawn = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        for (const quint32 glyph : run.glyphIndexes()) {
            // Glyph 0 is the face's "missing" box; an empty outline draws nothing.
            if (glyph == 0 || raw.pathForGlyph(glyph).isEmpty())
                return false;
            ++drawn;
        }
    }
    return drawn >= visible.size();
}

QFont WithFacesThatDraw(const QFont& font, const QString& text)
{
    if (DrawsAll(font, text))
        return font;
    // The faces the package may bring, sans before Ming.
    static const QStringList kFaces{"Noto Sans CJK SC", "AR PL UMing CN", "Noto Serif CJK SC"};
    const QStringList installed = QFontDatabase::families();
    for (const QString& face : kFaces) {
        if (!installed.contains(face))
            continue;
        QFont candidate = font;
        candidate.setFamilies(QStringList{face} + font.families());
        if (DrawsAll(candidate, text))
            return candidate;
    }
    return font;
}

} // namespace vx16t
