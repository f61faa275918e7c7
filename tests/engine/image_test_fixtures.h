// Fixture documents and helpers for the image-export tests.
#ifndef VELQUIN_TESTS_ENGINE_IMAGE_TEST_FIXTURES_H
#define VELQUIN_TESTS_ENGINE_IMAGE_TEST_FIXTURES_H

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pdf_builder.h"
#include "velquin.h"

namespace imagefixtures {

// `pages` small pages (72 × 36 points), each with a blue bar 4 points wider than the last.
inline std::string smallDocument(const std::string &path, int pages)
{
    testpdf::PdfBuilder b;
    for (int i = 1; i <= pages; ++i) {
        testpdf::PageContent p;
        p.mediaBox = "0 0 72 36";
        p.content = "0 0 1 rg 2 2 " + std::to_string(4 * i) + " 20 re f\n";
        b.addPage(p);
    }
    b.write(path);
    return path;
}

inline std::string readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A folder removed at the end of the test.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string &name)
    {
        const char *tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/velquin-" + name + "-XXXXXX";
        if (!mkdtemp(path_.data()))
            path_.clear();
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace imagefixtures

#endif
