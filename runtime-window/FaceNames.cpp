/*
 * Maps the Windows face names to installed fonts through fontconfig and hands the result to Qt as
 * font substitutions. MapWindowsFaceNames does its work once per process, guarded by a static
 * flag, and WindowsFont calls it first, so a font made before the explicit call still resolves.
 */
#include "runtime-window/FaceNames.h"

#include <QString>
#include <QStringList>
#include <fontconfig/fontconfig.h>
#include <string>

namespace velloc {

namespace {

// The family fontconfig picks for pattern (a face name it will not know,
// with ":lang=ja" and a spacing), or "" when it finds nothing.
QString matchFamily(const std::string& pattern) {
    QString family;
    // The face name leads the pattern as the first family asked for; lang and spacing steer what
    // fontconfig falls back to when that family is absent.
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!query) return family;
    // Config and default substitution have to run before FcFontMatch so that aliases and defaults
    // apply to the query.
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, query, &result)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            family = QString::fromUtf8(reinterpret_cast<const char*>(name));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(query);
    return family;
}

} // namespace

void MapWindowsFaceNames() {
    static bool done = false;
    if (done) return;
    done = true;
    struct Face {
        const char* name;
        const char* pattern; // what the face is, for fontconfig
    };
    const Face faces[] = {
        {kFacePGothic, "sans-serif:lang=ja:spacing=proportional"},
        {kFaceUIGothic, "sans-serif:lang=ja:spacing=proportional"},
        {kFaceGothic, "monospace:lang=ja:spacing=mono"},
    };
    for (const Face& face : faces) {
        QString family = matchFamily(std::string(face.name) + "," + face.pattern);
        // Nothing is inserted when fontconfig found no family or answered with the face name
        // itself, meaning that face is installed.
        if (family.isEmpty() || family == QString::fromUtf8(face.name)) continue;
        QFont::insertSubstitution(QString::fromUtf8(face.name), family);
    }
}

QFont WindowsFont(const char* face, int size, bool pixels) {
    MapWindowsFaceNames();
    QFont font(QString::fromUtf8(face));
    if (pixels)
        font.setPixelSize(size);
    else
        font.setPointSize(size);
    return font;
}

} // namespace velloc
