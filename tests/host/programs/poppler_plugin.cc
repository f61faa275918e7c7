// A host's own library that calls poppler: loaded and unloaded by plugin_host around libvelquin.
#include <Error.h>
#include <GlobalParams.h>
#include <goo/GooString.h>

#include <cstdio>

namespace {

void ignoreError(ErrorCategory, Goffset, const char *) { }

} // namespace

extern "C" __attribute__((visibility("default"))) int plugin_finds_to_unicode_file()
{
    GlobalParams params("/dev/null");
    const GooString name("Adobe-Japan1-UCS2");
    FILE *file = params.findToUnicodeFile(&name);
    if (file)
        std::fclose(file);
    return file != nullptr;
}

extern "C" __attribute__((visibility("default"))) void plugin_sets_error_callback()
{
    setErrorCallback(ignoreError);
}
