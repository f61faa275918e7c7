// The kind of face a PDF font is, for naming a face that a reader has: the RTF device's face
// for embedded fonts and the generic family of the positioned HTML.
#ifndef VELQUIN_ENGINE_DEVICES_FACE_KIND_H
#define VELQUIN_ENGINE_DEVICES_FACE_KIND_H

class GfxFont;

namespace velquin {

enum class FaceKind {
    Serif,
    SansSerif, // by the name's family
    Monospace, // fixed pitch (by the font's widths or its name's family), 0.59 em or wider
    NarrowMonospace, // fixed pitch narrower than Courier's 0.6 em (TeX's typewriter fonts)
};

// Serif for no font.
FaceKind faceKind(const GfxFont *font);

} // namespace velquin

#endif
