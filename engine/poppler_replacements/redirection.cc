#include "engine/poppler_replacements/redirection.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/message_box.h"

namespace velquin {

namespace {

constexpr size_t kCount = static_cast<size_t>(Replaced::Count);

const char *const *const kNames = kReplacedSymbols;

// A function that only libpoppler defines, to find it by.
constexpr const char *kPopplerProbe = "_ZN12GlobalParamsC1EPKc";

#if defined(__x86_64__)
constexpr unsigned kJumpSlot = R_X86_64_JUMP_SLOT, kGlobalData = R_X86_64_GLOB_DAT;
#define VELQUIN_CAN_REDIRECT 1
#elif defined(__aarch64__)
constexpr unsigned kJumpSlot = R_AARCH64_JUMP_SLOT, kGlobalData = R_AARCH64_GLOB_DAT;
#define VELQUIN_CAN_REDIRECT 1
#else
#define VELQUIN_CAN_REDIRECT 0
#endif

struct Slot {
    void **address;
    void *previous;
    bool readOnly; // in the object's RELRO pages, which are read-only once loaded
    bool definedHere; // the object defines the function itself
};

// The slots of one loaded object (its PLT and GOT entries) that name one of the functions.
struct ObjectSlots {
    ElfW(Addr) base = 0;
    std::string name;
    uintptr_t low = UINTPTR_MAX, high = 0; // the addresses its loaded segments span
    std::vector<std::pair<size_t, Slot>> slots; // function index, slot
};

// A slot the engine pointed at its definition, and the object it belongs to.
struct Redirected {
    ElfW(Addr) base;
    std::string object;
    size_t function;
    Slot slot;
};

#if VELQUIN_CAN_REDIRECT
void collectSlots(const dl_phdr_info *info, ObjectSlots *out)
{
    const ElfW(Addr) base = info->dlpi_addr;
    const ElfW(Dyn) *dynamic = nullptr;
    uintptr_t relroStart = 0, relroEnd = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn) *>(base + ph.p_vaddr);
        if (ph.p_type == PT_GNU_RELRO) {
            relroStart = base + ph.p_vaddr;
            relroEnd = relroStart + ph.p_memsz;
        }
        if (ph.p_type == PT_LOAD) {
            out->low = std::min<uintptr_t>(out->low, base + ph.p_vaddr);
            out->high = std::max<uintptr_t>(out->high, base + ph.p_vaddr + ph.p_memsz);
        }
    }
    if (!dynamic)
        return;
    // The dynamic linker has usually made these addresses absolute in place; where it has
    // not (the vDSO), they are relative to the object.
    const auto absolute = [base](ElfW(Addr) p) { return p < base ? p + base : p; };
    const ElfW(Sym) *symbols = nullptr;
    const char *strings = nullptr;
    const ElfW(Rela) * tables[2] = {};
    size_t sizes[2] = {};
    for (const ElfW(Dyn) *d = dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
        case DT_SYMTAB: symbols = reinterpret_cast<const ElfW(Sym) *>(absolute(d->d_un.d_ptr)); break;
        case DT_STRTAB: strings = reinterpret_cast<const char *>(absolute(d->d_un.d_ptr)); break;
        case DT_JMPREL: tables[0] = reinterpret_cast<const ElfW(Rela) *>(absolute(d->d_un.d_ptr)); break;
        case DT_PLTRELSZ: sizes[0] = d->d_un.d_val; break;
        case DT_RELA: tables[1] = reinterpret_cast<const ElfW(Rela) *>(absolute(d->d_un.d_ptr)); break;
        case DT_RELASZ: sizes[1] = d->d_un.d_val; break;
        default: break;
        }
    }
    if (!symbols || !strings)
        return;
    const long page = sysconf(_SC_PAGESIZE);
    const uintptr_t roFirst = relroStart & ~(page - 1), roEnd = relroEnd & ~(page - 1);
    for (int t = 0; t < 2; ++t) {
        for (size_t i = 0; tables[t] && i < sizes[t] / sizeof(ElfW(Rela)); ++i) {
            const ElfW(Rela) &r = tables[t][i];
            const unsigned type = ELF64_R_TYPE(r.r_info);
            if (type != kJumpSlot && type != kGlobalData)
                continue;
            const ElfW(Sym) &symbol = symbols[ELF64_R_SYM(r.r_info)];
            const char *name = strings + symbol.st_name;
            for (size_t f = 0; f < kCount; ++f) {
                if (std::strcmp(name, kNames[f]) != 0)
                    continue;
                auto *address = reinterpret_cast<void **>(base + r.r_offset);
                const uintptr_t at = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
                out->slots.push_back({f, {address, *address, at >= roFirst && at < roEnd, symbol.st_shndx != SHN_UNDEF}});
            }
        }
    }
}

enum class Written { Yes, No, YesButLeftWritable };

Written writeSlot(const Slot &slot, void *value)
{
    const long page = sysconf(_SC_PAGESIZE);
    void *start = reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(slot.address) & ~(page - 1));
    if (slot.readOnly && mprotect(start, page, PROT_READ | PROT_WRITE) != 0)
        return Written::No;
    __atomic_store_n(slot.address, value, __ATOMIC_SEQ_CST);
    if (slot.readOnly && mprotect(start, page, PROT_READ) != 0)
        return Written::YesButLeftWritable;
    return Written::Yes;
}

// Every loaded object and its slots for the replaced functions, as they are now.
std::vector<ObjectSlots> loadedObjects()
{
    std::vector<ObjectSlots> objects;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *all = static_cast<std::vector<ObjectSlots> *>(data);
            all->emplace_back();
            all->back().base = info->dlpi_addr;
            all->back().name = info->dlpi_name ? info->dlpi_name : "";
            collectSlots(info, &all->back());
            return 0;
        },
        &objects);
    return objects;
}
#endif

ElfW(Addr) loadAddress(void *handle)
{
    link_map *map = nullptr;
    return handle && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map ? map->l_addr : ~ElfW(Addr)(0);
}

void anchor() { }

class Replacements {
public:
    Replacements()
    {
        Dl_info self{};
        if (!dladdr(reinterpret_cast<void *>(&anchor), &self))
            return;
        // Our own object: a shared library, or the program itself when the engine is linked in.
        void *own = dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        if (!own || dlsym(own, kNames[0]) == nullptr) {
            if (own)
                dlclose(own);
            own = dlopen(nullptr, RTLD_LAZY);
        }
        Dl_info poppler{};
        void *probe = own ? dlsym(own, kPopplerProbe) : nullptr;
        if (!probe || !dladdr(probe, &poppler))
            return;
        popplerHandle_ = dlopen(poppler.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        if (!popplerHandle_)
            return;
        void *definitions[kCount];
        for (size_t f = 0; f < kCount; ++f) {
            originals_[f] = dlsym(popplerHandle_, kNames[f]);
            definitions[f] = dlsym(own, kNames[f]);
        }
        ownBase_ = loadAddress(own);
        popplerBase_ = loadAddress(popplerHandle_);
        dlclose(own);
        for (size_t f = 0; f < kCount; ++f)
            definitions_[f] = definitions[f];
        redirect();
    }

    // Puts back what the engine changed, in the objects still loaded only (a host may have
    // unloaded some since), and only where a slot still holds the engine's definition.
    ~Replacements()
    {
#if VELQUIN_CAN_REDIRECT
        if (!redirected_.empty())
            restore();
#endif
        if (popplerHandle_)
            dlclose(popplerHandle_);
    }

    void *original(Replaced which) const
    {
        return originals_[static_cast<size_t>(which)];
    }
    bool inEffect(Replaced which) const
    {
        return inEffect_[static_cast<size_t>(which)];
    }
    bool fromTheStart(Replaced which) const
    {
        return fromStart_[static_cast<size_t>(which)];
    }
    void force(Replaced which, bool inEffect)
    {
        inEffect_[static_cast<size_t>(which)] = inEffect;
    }
    const std::string &trouble() const
    {
        return trouble_;
    }
    void setTrouble(const std::string &text)
    {
        trouble_ = text;
        reported_ = false;
    }
    // True the first time only that there is something to report.
    bool takeReport()
    {
        return !trouble_.empty() && !reported_.exchange(true);
    }

private:
#if VELQUIN_CAN_REDIRECT
    // Whether a slot of object `o` calls poppler's own definition of function `f`: it holds it,
    // or it is a lazily bound slot not called yet (it points into its own object, at the PLT)
    // and the look-up that will bind it finds poppler's. A host's own definition is left alone.
    bool callsPopplers(const ObjectSlots &o, size_t f, const Slot &slot) const
    {
        if (slot.previous == originals_[f])
            return true;
        const auto at = reinterpret_cast<uintptr_t>(slot.previous);
        if (slot.definedHere || at < o.low || at >= o.high)
            return false;
        return dlsym(RTLD_DEFAULT, kNames[f]) == originals_[f];
    }

    void redirect()
    {
        const std::vector<ObjectSlots> objects = loadedObjects();
        // Poppler's own calls decide: a function whose slot in libpoppler already holds our
        // definition was found first by the dynamic linker.
        bool popplersOwn[kCount] = {};
        for (const ObjectSlots &o : objects)
            if (o.base == popplerBase_)
                for (const auto &[f, slot] : o.slots) {
                    fromStart_[f] = fromStart_[f] || slot.previous == definitions_[f];
                    popplersOwn[f] = popplersOwn[f] || slot.previous == originals_[f];
                }
        int error = 0;
        for (const ObjectSlots &o : objects) {
            if (o.base == ownBase_)
                continue; // our own calls of poppler's functions mean poppler's
            for (const auto &[f, slot] : o.slots) {
                if (!definitions_[f] || !originals_[f] || !callsPopplers(o, f, slot))
                    continue;
                const Written written = writeSlot(slot, definitions_[f]);
                if (written == Written::No) {
                    error = errno;
                    continue;
                }
                if (written == Written::YesButLeftWritable && trouble_.empty())
                    trouble_ = "libvelquin could not make a read-only page of " + o.name +
                        " read-only again after redirecting its calls of poppler";
                redirected_.push_back({o.base, o.name, f, slot});
            }
        }
        for (const ObjectSlots &o : objects)
            if (o.base == popplerBase_)
                for (const auto &[f, slot] : o.slots)
                    inEffect_[f] = inEffect_[f] || *slot.address == definitions_[f];
        for (size_t f = 0; f < kCount && trouble_.empty(); ++f)
            if (popplersOwn[f] && !inEffect_[f])
                trouble_ = std::string("libvelquin could not redirect libpoppler's calls of its replaced functions (") +
                    std::strerror(error ? error : ENOTSUP) +
                    "), so its settings, fonts and public-key documents may not work in this process: link the program with -lvelquin "
                    "before -lpoppler.";
    }

    void restore()
    {
        const std::vector<ObjectSlots> objects = loadedObjects();
        for (auto it = redirected_.rbegin(); it != redirected_.rend(); ++it) {
            for (const ObjectSlots &o : objects) {
                if (o.base != it->base || o.name != it->object)
                    continue;
                for (const auto &[f, slot] : o.slots)
                    if (f == it->function && slot.address == it->slot.address && slot.previous == definitions_[f] &&
                        writeSlot(it->slot, it->slot.previous) == Written::YesButLeftWritable)
                        std::fprintf(stderr, "libvelquin could not make a read-only page of %s read-only again at unload\n",
                                     o.name.c_str());
            }
        }
    }
#else
    void redirect()
    {
        for (size_t f = 0; f < kCount; ++f)
            if (originals_[f] && definitions_[f])
                trouble_ =
                    "libvelquin cannot redirect libpoppler's calls on this processor: link the program with -lvelquin before -lpoppler.";
    }
#endif

    void *popplerHandle_ = nullptr;
    ElfW(Addr) ownBase_ = 0, popplerBase_ = 0;
    void *originals_[kCount] = {};
    void *definitions_[kCount] = {};
    bool inEffect_[kCount] = {};
    bool fromStart_[kCount] = {};
    std::vector<Redirected> redirected_;
    std::string trouble_; // the first thing that went wrong, reported once
    std::atomic<bool> reported_{false}; // opens on two threads at once say it once too
};

Replacements &replacements()
{
    static Replacements r;
    return r;
}

// Redirect at load, before the host's next call of poppler.
[[maybe_unused]] const bool atLoad = (replacements(), true);

} // namespace

void *popplerOriginal(Replaced which)
{
    return replacements().original(which);
}

bool replacementInEffect(Replaced which)
{
    return replacements().inEffect(which);
}

bool replacedFromTheStart(Replaced which)
{
    return replacements().fromTheStart(which);
}

void setReplacementInEffectForTesting(Replaced which, bool inEffect)
{
    replacements().force(which, inEffect);
}

void reportReplacementTroubleOnce()
{
    if (replacements().takeReport())
        platform::show_message_box(replacements().trouble());
}

void setReplacementTroubleForTesting(const std::string &text)
{
    replacements().setTrouble(text);
}

} // namespace velquin
