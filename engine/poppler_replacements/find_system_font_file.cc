#include <GfxFont.h>
#include <GlobalParams.h>
#include <goo/GooString.h>

#include <strings.h>

#include "engine/poppler_replacements/redirection.h"
#include "engine/settings/engine_settings.h"
#include "engine/settings/language_support.h"
#include "platform/file_system.h"

// Poppler has no table of named CID display fonts, nor of CID display fonts by character
// collection; its system-font look-up is where a non-embedded font finds its file. This
// definition replaces poppler's exported one (see redirection.h): for the engine's
// settings, a CID font whose name the engine registered gets that TrueType file; else one whose
// collection has a registered font gets that, when the file exists; everything else, and every
// look-up of another settings object, goes on to poppler's own look-up.
GooString *GlobalParams::findSystemFontFile(const GfxFont *font, SysFontType *type, int *fontNum, GooString *substituteFontName,
                                            const GooString *base14Name)
{
    if (this == velquin::engineSettings().params && font && font->isCIDFont()) {
        const std::string *path = font->getName() ? velquin::findNamedCIDFontTT(*font->getName()) : nullptr;
        if (!path) {
            const GooString *collection = static_cast<const GfxCIDFont *>(font)->getCollection();
            path = collection ? velquin::findCIDDisplayFont(collection->toStr()) : nullptr;
            if (path && !velquin::platform::path_exists(*path))
                path = nullptr;
        }
        if (path) {
            const bool ttc = path->size() > 4 && strcasecmp(path->c_str() + path->size() - 4, ".ttc") == 0;
            *type = ttc ? sysFontTTC : sysFontTTF;
            *fontNum = 0;
            return new GooString(*path);
        }
    }
    using Original = GooString *(*)(GlobalParams *, const GfxFont *, SysFontType *, int *, GooString *, const GooString *);
    const auto original = velquin::popplerOriginalAs<Original>(velquin::Replaced::FindSystemFontFile);
    return original ? original(this, font, type, fontNum, substituteFontName, base14Name) : nullptr;
}
