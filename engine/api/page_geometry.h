// Rotation-aware page-box sizes: what a viewer shows as width and height.
#ifndef VELQUIN_ENGINE_API_PAGE_GEOMETRY_H
#define VELQUIN_ENGINE_API_PAGE_GEOMETRY_H

class PDFDoc;

namespace velquin {

// Each takes a 1-based page between 1 and the page count and returns points. Pages turned by
// 90 or 270 degrees (after normalising the rotation into 0..359) swap width and height.
double getPageMediaWidthRotated(PDFDoc *doc, int page);
double getPageMediaHeightRotated(PDFDoc *doc, int page);
double getPageCropWidthRotated(PDFDoc *doc, int page);
double getPageCropHeightRotated(PDFDoc *doc, int page);

// A size in points truncated toward zero to whole points, as the exports report sizes; values
// beyond the int range (a document may say anything) saturate at its ends, NaN gives 0.
int wholePoints(double points);

// The rotation brought into 0..359.
int normalizeRotation(int degrees);

} // namespace velquin

#endif
