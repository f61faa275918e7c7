#include <GlobalParams.h>
#include <goo/GooString.h>

#include <cstdio>
#include <string>

#include "engine/poppler_replacements/redirection.h"
#include "engine/settings/engine_settings.h"
#include "engine/settings/language_support.h"

// The CMap and ToUnicode look-ups are poppler's exported ones, replaced here (see
// redirection.h): poppler has no adder for ToUnicode folders, and its CMap-folder
// table keeps every folder ever added for a collection in an unspecified order, where the
// latest SetRCPath must win. They answer so for the engine's settings only; any other settings
// object (a host's own) gets poppler's answer.

// A predefined CMap: in the newest folder registered for its collection only.
FILE *GlobalParams::findCMapFile(const GooString *collection, const GooString *cMapName)
{
    if (this != velquin::engineSettings().params) {
        const auto original =
            velquin::popplerOriginalAs<FILE *(*)(GlobalParams *, const GooString *, const GooString *)>(velquin::Replaced::FindCMapFile);
        return original ? original(this, collection, cMapName) : nullptr;
    }
    const std::string *folder = collection ? velquin::findCMapFolder(collection->toStr()) : nullptr;
    return folder ? velquin::openInFolder(*folder, cMapName) : nullptr;
}

// A CMap that a document's ToUnicode CMap builds on (usecmap), or the Unicode CMap of a
// collection that a substitute TrueType font is mapped through: the folders oldest first.
FILE *GlobalParams::findToUnicodeFile(const GooString *name)
{
    if (this != velquin::engineSettings().params) {
        const auto original =
            velquin::popplerOriginalAs<FILE *(*)(GlobalParams *, const GooString *)>(velquin::Replaced::FindToUnicodeFile);
        return original ? original(this, name) : nullptr;
    }
    for (const std::string &folder : velquin::toUnicodeFolders())
        if (FILE *f = velquin::openInFolder(folder, name))
            return f;
    return nullptr;
}
