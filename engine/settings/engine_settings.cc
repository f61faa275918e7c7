#include "engine/settings/engine_settings.h"

#include <GlobalParams.h>
#include <SplashOutputDev.h>

#include <atomic>

#include "engine/settings/cjk_named_fonts.h"
#include "engine/poppler_replacements/error_callback.h"
#include "engine/poppler_replacements/redirection.h"
#include "platform/file_system.h"
#include "platform/locations.h"

namespace velquin {

namespace {

// A data folder that cannot hold anything ("/dev/null/..." is never a folder), so that
// poppler registers no data of its own.
constexpr const char *kNoDataFolder = "/dev/null";

struct SettingsHolder {
    EngineSettings settings;
    bool setUp = false;
    // The engine call in progress: its depth, and the settings it put aside. The depth is read
    // by an export's page workers while a progress callback may nest a call.
    std::atomic<int> depth{0};
    bool activated = false;
    GlobalParams *hostParams = nullptr;

    SettingsHolder()
    {
        settings.params = new GlobalParams(kNoDataFolder);
        settings.params->setTextEncoding("Latin1");
        // The engine reports failures through return values only: with no error callback set,
        // poppler says nothing while these settings are the active ones.
        settings.params->setErrQuiet(true);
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

namespace {

// Poppler's one settings pointer serves the host too: the engine's settings take its place
// for an engine call and give it back after, so that neither deletes the other's.
void activate()
{
    SettingsHolder &h = holder;
    if (h.activated || globalParams.get() == h.settings.params)
        return;
    h.hostParams = globalParams.release();
    globalParams.reset(h.settings.params);
    h.activated = true;
}

void deactivate()
{
    SettingsHolder &h = holder;
    if (!h.activated)
        return;
    (void)globalParams.release();
    globalParams.reset(h.hostParams);
    h.hostParams = nullptr;
    h.activated = false;
}

} // namespace

int initGlobalParams()
{
    EngineSettings &s = holder.settings;
    reportReplacementTroubleOnce();
    if (holder.depth > 0)
        activate();
    else if (!globalParams)
        globalParams.reset(s.params); // no engine call runs (white-box callers): for good
    if (holder.setUp)
        return 1;
    holder.setUp = true;
    s.params->setupBaseFonts(nullptr);
    s.enableFreeType = s.antialias = true;

    registerCjkNamedFonts(platform::fonts_folder());
    return 1;
}

EngineScope::EngineScope()
{
    if (holder.depth++ > 0)
        return;
    putHostErrorCallbackAside();
    if (holder.setUp)
        activate();
}

EngineScope::~EngineScope()
{
    if (--holder.depth > 0)
        return;
    deactivate();
    giveHostErrorCallbackBack();
}

bool engineCallRunning()
{
    return holder.depth > 0;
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
