// The face an RTF run names for text whose font the reader cannot have: a font program
// embedded in the PDF, or a font without a name.
#ifndef VELQUIN_ENGINE_DEVICES_RTF_FACE_H
#define VELQUIN_ENGINE_DEVICES_RTF_FACE_H

#include <string>

class GfxFont;

namespace velquin {

// The CJK face, for runs that hold CJK text.
inline constexpr const char *kCjkFace = "SimSun";

// A face of the font's kind that readers on Linux and Windows have in metric-compatible forms:
// "Courier New" for fixed pitch (by the font's widths or its name's family), "Arial" for sans
// serif (by the name), "Times New Roman" otherwise and for fixed pitch narrower than Courier
// New's. A face much wider than the PDF's would overflow the run's absolutely placed frame and
// wrap over the lines below.
std::string substituteFace(const GfxFont *font);

// The face of a run of substituted faces once a character of charFace joins it (one face serves
// the whole run): the CJK face from the run's first CJK character on; where the characters' kinds
// differ (a word in fixed pitch within a line of serif text), "Times New Roman", the narrowest of
// the three, so that the run still fits its frame.
std::string joinedRunFace(const std::string &runFace, const std::string &charFace);

// Whether a UTF-16 unit is CJK text: ideographs, kana, hangul, CJK symbols and full-width forms.
bool isCjkUnit(char16_t unit);

} // namespace velquin

#endif
