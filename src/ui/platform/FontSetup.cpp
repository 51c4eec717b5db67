/*
 * Builds two substitute lists from the font families Qt reports as installed, one proportional and
 * one fixed-pitch, and registers them with QFont so that requests for the Windows Gulim names and
 * MS Sans Serif resolve to a Korean family present here. Each list keeps the wished order, so the
 * first installed wish is tried first.
 */
#include "ui/platform/FontSetup.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace quib {

namespace {
// The installed families among the wishes, in the order wished; any Nanum family as a last
// resort so that Korean text still finds glyphs.
QStringList available(const QStringList& families, const QStringList& wishes) {
    QStringList found;
    for (const QString& wish : wishes)
        if (families.contains(wish, Qt::CaseInsensitive)) found << wish;
    // The Nanum fallback runs only when no wish matched, and it takes just the first Nanum family
    // in the database's order. For example, with none of the four proportional wishes installed
    // but NanumMyeongjo present, the list becomes {NanumMyeongjo}.
    if (found.isEmpty()) {
        for (const QString& family : families)
            if (family.startsWith(QLatin1String("Nanum"), Qt::CaseInsensitive)) {
                found << family;
                break;
            }
    }
    return found;
}
}  // namespace

void installFontSubstitutions() {
    const QStringList families = QFontDatabase::families();
    const QStringList proportional =
        available(families, {QStringLiteral("NanumGothic"), QStringLiteral("NanumBarunGothic"),
                             QStringLiteral("NanumSquare"), QStringLiteral("Noto Sans CJK KR")});
    const QStringList fixed = available(
        families, {QStringLiteral("NanumGothicCoding"), QStringLiteral("D2Coding"),
                   QStringLiteral("Noto Sans Mono CJK KR"), QStringLiteral("NanumGothic")});
    // An empty list means no Korean family was found, and the names are then left without
    // substitutes.
    if (!proportional.isEmpty()) {
        for (const QString& name :
             {QStringLiteral("굴림"), QStringLiteral("Gulim"), QStringLiteral("MS Sans Serif")})
            QFont::insertSubstitutions(name, proportional);
    }
    if (!fixed.isEmpty()) {
        // Only the monospaced Gulim names get the fixed list, so text that relies on equal widths
        // keeps a coding font where one is installed.
        for (const QString& name : {QStringLiteral("굴림체"), QStringLiteral("GulimChe")})
            QFont::insertSubstitutions(name, fixed);
    }
}

}  // namespace quib
