#include "quenmoor_module.h"

#include <stdexcept>

#include "plug_log.h"

namespace {

// A C++ class laid out as the plug-in header says: the vtable pointer first, and the first
// five virtual functions in slot order.
class QuenmoorModule final {
public:
    QuenmoorModule(int index, std::string behaviour) : index_(index), behaviour_(std::move(behaviour)) { }

    virtual int InitInstance()
    {
        record("InitInstance");
        if (behaviour_ == "throwinit") {
            delete this; // the launcher does not release a module whose InitInstance threw
            throw std::runtime_error("init");
        }
        // Only the low byte counts: "no" carries bits above it, "yes" too.
        return behaviour_ == "initfalse" ? 0x100 : 0x7F01;
    }
    virtual void unused1() { record("unused1"); }
    virtual void Release()
    {
        record("Release");
        delete this;
    }
    virtual void unused3() { record("unused3"); }
    virtual void Run(const PlugIcon *icon, const char *title)
    {
        std::string line = "Run " + std::to_string(index_) + " icon ";
        line += icon ? std::to_string(icon->width) + "x" + std::to_string(icon->height) : "null";
        line += " title ";
        line += title ? title : "null";
        plug_log(line);
        if (behaviour_ == "throwrun")
            throw std::runtime_error("run");
    }

protected:
    ~QuenmoorModule() = default; // only Release destroys

private:
    void record(const std::string &what) { plug_log(what + " " + std::to_string(index_)); }

    int index_;
    std::string behaviour_;
};

} // namespace

PlugModule *new_quenmoor_module(int index, const std::string &behaviour)
{
    return reinterpret_cast<PlugModule *>(new QuenmoorModule(index, behaviour));
}
