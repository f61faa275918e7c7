#include "engine/settings/engine_settings.h"

#include <Error.h>
#include <GlobalParams.h>
#include <SplashOutputDev.h>

#include <atomic>

#include "engine/settings/cjk_named_fonts.h"
#include "engine/settings/poppler_replacements.h"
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
    // The error callback the host last set through the engine's replacement, if it did.
    ErrorCallback hostErrorCallback = nullptr;
    bool hostErrorCallbackSeen = false;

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

// The host's error callback can be put aside only when the engine knows it: every setting of
// it came through the engine's replacement, or one did since libvelquin was loaded. Otherwise
// (a host that set one before it loaded libvelquin) it stays; the quiet settings still silence
// poppler's default output.
bool errorCallbackKnown()
{
    return replacedFromTheStart(Replaced::SetErrorCallback) || holder.hostErrorCallbackSeen;
}

void popplerSetErrorCallback(ErrorCallback callback)
{
    if (const auto original = popplerOriginalAs<void (*)(ErrorCallback)>(Replaced::SetErrorCallback))
        original(callback);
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
    s.continuousView = false;
    s.params->setupBaseFonts(nullptr);
    s.enableT1lib = s.enableFreeType = s.antialias = true;
    s.errQuiet = false;

    registerCjkNamedFonts(platform::fonts_folder());
    return 1;
}

EngineScope::EngineScope()
{
    if (holder.depth++ > 0)
        return;
    if (errorCallbackKnown())
        popplerSetErrorCallback(nullptr);
    if (holder.setUp)
        activate();
}

EngineScope::~EngineScope()
{
    if (--holder.depth > 0)
        return;
    deactivate();
    if (errorCallbackKnown())
        popplerSetErrorCallback(holder.hostErrorCallback);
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

// Poppler's setErrorCallback, replaced so that the engine knows the host's callback and can
// give it back after an engine call; the host's setting takes effect at once, or when the
// engine call in progress ends.
void setErrorCallback(ErrorCallback callback)
{
    const bool engineQuiets = velquin::engineCallRunning() && velquin::errorCallbackKnown();
    velquin::holder.hostErrorCallback = callback;
    velquin::holder.hostErrorCallbackSeen = true;
    if (!engineQuiets)
        velquin::popplerSetErrorCallback(callback);
}
