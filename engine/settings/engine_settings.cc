#include "engine/settings/engine_settings.h"

#include <Error.h>
#include <GlobalParams.h>
#include <SplashOutputDev.h>

#include "engine/settings/cjk_named_fonts.h"
#include "platform/file_system.h"
#include "platform/locations.h"

namespace velquin {

namespace {

// The engine reports failures through return values only; poppler's diagnostics would reach
// the caller's stderr.
void silentErrors(ErrorCategory, Goffset, const char *) { }

// A data folder that cannot hold anything ("/dev/null/..." is never a folder), so that
// poppler registers no data of its own.
constexpr const char *kNoDataFolder = "/dev/null";

struct SettingsHolder {
    EngineSettings settings;
    SettingsHolder()
    {
        settings.params = new GlobalParams(kNoDataFolder);
        settings.params->setTextEncoding("Latin1");
        setErrorCallback(silentErrors);
    }
    ~SettingsHolder()
    {
        // Once active, poppler's own pointer holds the object; take it back so that it is
        // destroyed once, here, while poppler is still loaded.
        if (globalParams.get() == settings.params)
            (void)globalParams.release();
        delete settings.params;
    }
};

SettingsHolder holder;

} // namespace

EngineSettings &engineSettings()
{
    return holder.settings;
}

int initGlobalParams()
{
    EngineSettings &s = holder.settings;
    if (globalParams)
        return 1;
    globalParams.reset(s.params);
    s.continuousView = false;
    s.params->setupBaseFonts(nullptr);
    s.enableT1lib = s.enableFreeType = s.antialias = true;
    s.errQuiet = false;
    s.params->setErrQuiet(false);

    registerCjkNamedFonts(platform::fonts_folder());
    return 1;
}

void applyRasterSettings(SplashOutputDev *out)
{
    const EngineSettings &s = holder.settings;
    out->setEnableFreeType(s.enableFreeType);
    out->setFontAntialias(s.antialias);
    out->setVectorAntialias(s.antialias);
}

void registerCjkNamedFonts(const std::string &fontsFolder)
{
    if (fontsFolder.empty())
        return;
    for (const CjkNamedFont &slot : cjkNamedFontTab) {
        if (slot.name[0] == '\0')
            continue;
        // A path too long for the fixed path buffers is not registered (never a cut-off name).
        const std::string path = fontsFolder + "/" + slot.file;
        if (path.size() <= platform::kMaxPath && platform::path_exists(path))
            addNamedCIDFontTT(slot.name, path.c_str());
    }
}

void addNamedCIDFontTT(const char *name, const char *file)
{
    if (!name || !file)
        return;
    holder.settings.namedCIDFontsTT[name] = file;
}

const std::string *findNamedCIDFontTT(const std::string &name)
{
    const auto &table = holder.settings.namedCIDFontsTT;
    const auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace velquin
