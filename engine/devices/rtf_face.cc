/*
 * Chooses the face an RTF run names for a font that is replaced, and merges faces as characters
 * join a run, falling back to the serif face; isCjkUnit decides when the CJK face takes over.
 */
#include "engine/devices/rtf_face.h"

#include "engine/devices/face_kind.h"

namespace velquin {

namespace {
constexpr const char *kSerifFace = "Times New Roman";
} // namespace

std::string substituteFace(const GfxFont *font)
{
    switch (faceKind(font)) {
    case FaceKind::Monospace: return "Courier New";
    case FaceKind::SansSerif: return "Arial";
    case FaceKind::Serif:
    case FaceKind::NarrowMonospace: break; // Courier New would overflow its frames
    }
    return kSerifFace;
}

std::string joinedRunFace(const std::string &runFace, const std::string &charFace)
{
    // The CJK face wins once either side names it: run "Arial" joined by "Courier New" gives
    // "Times New Roman", and either side "SimSun" gives "SimSun".
    if (runFace == charFace || runFace == kCjkFace)
        return runFace;
    if (charFace == kCjkFace)
        return charFace;
    return kSerifFace;
}

bool isCjkUnit(char16_t u)
{
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
        (u >= 0xFF00 && u <= 0xFFEF);
}

} // namespace velquin
