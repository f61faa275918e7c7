// The engine's one settings object and its first-use set-up.
//
// Poppler reads its process-wide settings from the GlobalParams that `globalParams` owns.
// The engine builds exactly one, at library load, without any data folder of poppler's own:
// only what the engine registers (named CJK fonts, language-support data) counts. The first
// open or conversion activates it. The remaining switches, which poppler keeps on its devices
// rather than in GlobalParams, live beside it here and the devices read them.
#ifndef VELQUIN_ENGINE_SETTINGS_ENGINE_SETTINGS_H
#define VELQUIN_ENGINE_SETTINGS_ENGINE_SETTINGS_H

#include <map>
#include <string>

class GlobalParams;
class SplashOutputDev;

namespace velquin {

struct EngineSettings {
    GlobalParams *params = nullptr; // engineGlobalParams; owned by this object until activated
    bool textPageBreaks = true;
    bool enableFreeType = true;
    bool antialias = true;
    // Named CID display fonts (TrueType): font name, as the document's bytes, to file path.
    std::map<std::string, std::string> namedCIDFontsTT;
};

// The settings object, built when the library is loaded. Valid for the library's life.
EngineSettings &engineSettings();

// Sets the settings up once per load: switches the font engines on and registers the named CJK
// fonts found in the fonts folder, and makes them poppler's active settings (`globalParams`):
// for the rest of the engine call when one runs, else for good. Always 1.
int initGlobalParams();

// Every export runs inside one: while it lives, poppler works with the engine's settings (once
// they are set up) and its error messages are quiet; after, a host that uses poppler itself
// has its own settings and error output back. Nested scopes act once.
class EngineScope {
public:
    EngineScope();
    ~EngineScope();
    EngineScope(const EngineScope &) = delete;
    EngineScope &operator=(const EngineScope &) = delete;
};

// Whether an engine call runs (an EngineScope lives).
bool engineCallRunning();

// Hands the raster device the settings that poppler keeps on it (FreeType, anti-aliasing of
// fonts and vectors); call before startDoc.
void applyRasterSettings(SplashOutputDev *out);

// Registers each used slot of cjkNamedFontTab whose file exists in the fonts folder.
void registerCjkNamedFonts(const std::string &fontsFolder);

// Registers a TrueType file for a non-embedded CID font of this name; the latest wins.
void addNamedCIDFontTT(const char *name, const char *file);

// The file registered for a CID font name, or null.
const std::string *findNamedCIDFontTT(const std::string &name);

} // namespace velquin

#endif
