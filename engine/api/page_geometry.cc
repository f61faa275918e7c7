/*
 * Gives a page's media-box or crop-box width and height as a viewer shows them, swapping the two
 * on quarter turns. It also turns point sizes into saturated whole ints and brings rotations into
 * 0..359. The four public getters each fix a box and a side and call one helper, which reads the
 * page's rotation through normalizeRotation.
 */
#include "engine/api/page_geometry.h"

#include <Catalog.h>
#include <PDFDoc.h>
#include <Page.h>

#include <climits>
#include <cmath>

namespace velquin {

namespace {

enum class Box { Media, Crop };
enum class Side { Width, Height };

double rotatedSide(PDFDoc *doc, int page, Box box, Side side)
{
    Page *p = doc->getCatalog()->getPage(page);
    // A page the catalog does not yield reads as 0 points on every side.
    if (!p)
        return 0;
    const int r = normalizeRotation(p->getRotate());
    const bool turned = r == 90 || r == 270;
    // A turned page asks for the other side. For example, a rotation of -90 normalises to 270, so
    // asking for the width returns the box height.
    const bool width = (side == Side::Width) != turned;
    if (box == Box::Media)
        return width ? p->getMediaWidth() : p->getMediaHeight();
    return width ? p->getCropWidth() : p->getCropHeight();
}

} // namespace

int wholePoints(double points)
{
    if (std::isnan(points))
        return 0;
    if (points >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (points <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // Truncation goes toward zero on both sides: 12.9 gives 12 and -3.7 gives -3.
    return static_cast<int>(std::trunc(points));
}

int normalizeRotation(int degrees)
{
    // C++ % keeps the dividend's sign, so -450 becomes -90 here, and the next line lifts it to
    // 270.
    degrees %= 360;
    return degrees < 0 ? degrees + 360 : degrees;
}

double getPageMediaWidthRotated(PDFDoc *doc, int page)
{
    return rotatedSide(doc, page, Box::Media, Side::Width);
}

double getPageMediaHeightRotated(PDFDoc *doc, int page)
{
    return rotatedSide(doc, page, Box::Media, Side::Height);
}

double getPageCropWidthRotated(PDFDoc *doc, int page)
{
    return rotatedSide(doc, page, Box::Crop, Side::Width);
}

double getPageCropHeightRotated(PDFDoc *doc, int page)
{
    return rotatedSide(doc, page, Box::Crop, Side::Height);
}

} // namespace velquin
