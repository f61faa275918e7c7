// A program that uses poppler for documents of its own, with its own settings (poppler-data)
// and its own error callback, and calls the engine in between. Built three ways: linked with
// libvelquin before libpoppler, after it, and loading libvelquin with dlopen.
//
// usage: poppler_host [--dlopen LIBRARY] CJK.pdf DAMAGED.pdf SEALED.pdf OUT.txt
// Prints "key: value" lines on stdout for the test to read.
#include <poppler-config.h>

#include <Error.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "velquin.h"

namespace {

struct Engine {
    decltype(&OpenPDF) open = nullptr;
    decltype(&ClosePDF) close = nullptr;
    decltype(&GetPageCount) pageCount = nullptr;
    decltype(&PDF2TXT) text = nullptr;
    decltype(&SetRCPath) setRCPath = nullptr;
    decltype(&VqSetMessageBoxHandler) setMessageBoxHandler = nullptr;
};

#ifdef HOST_LINKS_VELQUIN
Engine linkedEngine()
{
    return {OpenPDF, ClosePDF, GetPageCount, PDF2TXT, SetRCPath, VqSetMessageBoxHandler};
}
#endif

template<typename F>
void resolve(void *library, const char *name, F *out)
{
    *out = reinterpret_cast<F>(dlsym(library, name));
}

bool loadEngine(const char *path, Engine *e)
{
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::printf("dlopen: %s\n", dlerror());
        return false;
    }
    resolve(library, "OpenPDF", &e->open);
    resolve(library, "ClosePDF", &e->close);
    resolve(library, "GetPageCount", &e->pageCount);
    resolve(library, "PDF2TXT", &e->text);
    resolve(library, "SetRCPath", &e->setRCPath);
    resolve(library, "VqSetMessageBoxHandler", &e->setMessageBoxHandler);
    return e->open && e->close && e->pageCount && e->text && e->setRCPath && e->setMessageBoxHandler;
}

int hostErrors = 0;
void countHostError(ErrorCategory, Goffset, const char *)
{
    ++hostErrors;
}

void VELQUIN_CALL printMessage(const char *text, void *)
{
    std::printf("message: %s\n", text);
}

void appendText(void *stream, const char *text, int length)
{
    static_cast<std::string *>(stream)->append(text, static_cast<size_t>(length));
}

// The host's own reading of a document: its text, and the dark samples of page 1 at 72 dpi.
void hostReads(const char *path, const char *label)
{
    PDFDoc doc(std::make_unique<GooString>(path));
    if (!doc.isOk()) {
        std::printf("%s: not ok\n", label);
        return;
    }
    std::string text;
    TextOutputDev device(appendText, &text, false, 0, false);
    doc.displayPage(&device, 1, 72, 72, 0, true, false, false);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\f' || text.back() == ' '))
        text.pop_back();
    SplashColor white = {255, 255, 255};
    SplashOutputDev splash(splashModeRGB8, 4, false, white);
    splash.startDoc(&doc);
    doc.displayPage(&splash, 1, 72, 72, 0, true, false, false);
    const SplashBitmap *bitmap = splash.getBitmap();
    long dark = 0;
    const unsigned char *p = bitmap->getDataPtr();
    for (long i = 0; i < static_cast<long>(bitmap->getRowSize()) * bitmap->getHeight(); ++i)
        dark += p[i] < 128;
    std::printf("%s text: %s\n%s dark: %ld\n", label, text.c_str(), label, dark);
}

void hostOpensDamaged(const char *path, const char *label)
{
    const int before = hostErrors;
    PDFDoc doc(std::make_unique<GooString>(path));
    std::printf("%s errors: %d\n", label, hostErrors - before);
}

std::string readFile(const char *path)
{
    std::string bytes;
    if (FILE *f = std::fopen(path, "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// Whether the engine's text export of the document holds the UTF-16LE units of `probe`.
bool engineTextHas(const Engine &e, VqHandle doc, const char *out, char16_t probe)
{
    if (e.text(doc, "1", out, 0, nullptr) < 0)
        return false;
    const std::string bytes = readFile(out);
    const char unit[2] = {static_cast<char>(probe & 0xFF), static_cast<char>(probe >> 8)};
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == unit[0] && bytes[i + 1] == unit[1])
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    int arg = 1;
    const char *library = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "--dlopen") == 0) {
        library = argv[2];
        arg = 3;
    }
    if (argc - arg != 4) {
        std::fprintf(stderr, "usage: poppler_host [--dlopen LIBRARY] CJK.pdf DAMAGED.pdf SEALED.pdf OUT.txt\n");
        return 2;
    }
    const char *cjk = argv[arg], *damaged = argv[arg + 1], *sealed = argv[arg + 2], *out = argv[arg + 3];

    // The host's own poppler set-up: poppler-data from its default folder, poppler's messages
    // on stderr.
    globalParams = std::make_unique<GlobalParams>();
    const GlobalParams *hostParams = globalParams.get();
    hostReads(cjk, "host before");
    std::fflush(stdout);
    std::fprintf(stderr, "-- host opens the damaged file\n");
    hostOpensDamaged(damaged, "host default");

    Engine engine;
#ifdef HOST_LINKS_VELQUIN
    engine = linkedEngine();
#endif
    if (library && !loadEngine(library, &engine))
        return 1;
    if (!engine.open)
        return 2;
    engine.setMessageBoxHandler(printMessage, nullptr);

    // The engine with no language-support data of its own, then with poppler-data.
    std::fflush(stdout);
    std::fprintf(stderr, "-- engine opens the damaged file\n");
    setErrorCallback(countHostError);
    const int before = hostErrors;
    const VqHandle bad = engine.open(damaged, nullptr);
    std::printf("engine damaged: %s\nhost errors during engine: %d\n", bad == -1 ? "refused" : "opened", hostErrors - before);
    VqHandle doc = engine.open(cjk, nullptr);
    std::printf("engine text without rc: %s\n", engineTextHas(engine, doc, out, u'\u65E5') ? "japanese" : "none");
    engine.close(doc);
    engine.setRCPath("/usr/share/poppler");
    doc = engine.open(cjk, nullptr);
    std::printf("engine text with rc: %s\n", engineTextHas(engine, doc, out, u'\u65E5') ? "japanese" : "none");
    engine.close(doc);
    const VqHandle pk = engine.open(sealed, nullptr);
    std::printf("engine sealed: %s\n", pk > 0 ? std::to_string(engine.pageCount(pk)).c_str() : std::to_string(pk).c_str());
    if (pk > 0)
        engine.close(pk);

    std::printf("host settings kept: %s\n", globalParams.get() == hostParams ? "yes" : "no");
    hostOpensDamaged(damaged, "host callback");
    setErrorCallback(nullptr);
    hostReads(cjk, "host after");
    std::fflush(stdout);
    std::fprintf(stderr, "-- host opens the damaged file again\n");
    PDFDoc again(std::make_unique<GooString>(damaged));
    // The host's own reading of a public-key document is poppler's: refused as encrypted.
    PDFDoc sealedByHost(std::make_unique<GooString>(sealed));
    std::printf("host sealed: error %d\n", sealedByHost.getErrorCode());
    return 0;
}
