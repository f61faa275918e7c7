// An environment variable set (or unset) for one scope and put back as it was when the scope
// ends, so that a failed ASSERT or an early return does not leave it changed for what runs next.
#ifndef VELQUIN_TESTS_SUPPORT_SCOPED_ENV_H
#define VELQUIN_TESTS_SUPPORT_SCOPED_ENV_H

#include <cstdlib>
#include <optional>
#include <string>

namespace testpdf {

class ScopedEnv {
public:
    // A null value unsets the variable for the scope.
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ScopedEnv(const char *name, const std::string &value) : ScopedEnv(name, value.c_str()) { }
    ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

    // Changes the value again within the scope (null unsets); the end of the scope still puts
    // back the value from before the first.
    void set(const char *value)
    {
        if (value)
            setenv(name_.c_str(), value, 1);
        else
            unsetenv(name_.c_str());
    }
    void set(const std::string &value) { set(value.c_str()); }

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace testpdf

#endif
