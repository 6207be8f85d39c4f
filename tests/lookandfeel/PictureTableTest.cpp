/*
 * Checks the embedded picture module against a hand-written catalogue. The catalogue must name
 * exactly the module's resources. Each entry's raw PNG header must give the catalogued width,
 * height and channel layout, and the decoded image must agree. The entry's Kind then selects a
 * content check: strips light up in their lower half, hit areas are fully transparent, the knob
 * has transparent corners and an opaque centre, and the shadows are black gradient patches.
 * Further tests check that the bottom shadow mirrors the top one and that the roller animation
 * frames differ from each other.
 */
#include "lookandfeel/Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
// Selects which content check EachHasItsSizeChannelsAndLayout applies to a picture; plain pictures
// get none.
enum class Kind
{
    plain,
    strip,
    hitArea,
    knob,
    shadowTop,
    shadowBottom
};

// One catalogue row: the resource name, its raw bytes and byte count, the loader, the full pixel
// size, whether the PNG carries alpha, and the Kind.
struct PictureCase
{
    const char* name;
    const char* data;
    int size;
    juce::Image (*picture)();
    int width, height;
    bool hasAlpha;
    Kind kind;
};

// Expands one picture name into the first four fields of a row. For example, KESMO_PICTURE
// (logoImage) gives "logoImage_png", KesmoPictures::logoImage_png,
// KesmoPictures::logoImage_pngSize and kesmo::pictures::logoImage. It is undefined again right
// after the table.
#define KESMO_PICTURE(name) #name "_png", KesmoPictures::name##_png, KesmoPictures::name##_pngSize, kesmo::pictures::name

// Width and height are the whole picture; a strip's frame is half its height.
const PictureCase pictureCases[] = {
    { KESMO_PICTURE (backgroundImage), 960, 512, false, Kind::plain },
    { KESMO_PICTURE (logoImage), 206, 83, true, Kind::plain },
    { KESMO_PICTURE (rollerFrame1Image), 405, 83, false, Kind::plain },
    { KESMO_PICTURE (rollerFrame2Image), 405, 83, false, Kind::plain },
    { KESMO_PICTURE (rollerBlurFrame1Image), 405, 83, false, Kind::plain },
    { KESMO_PICTURE (rollerBlurFrame2Image), 405, 83, false, Kind::plain },
    { KESMO_PICTURE (knobImage), 78, 55, true, Kind::knob },
    { KESMO_PICTURE (knobShadowTopImage), 78, 55, true, Kind::shadowTop },
    { KESMO_PICTURE (knobShadowBottomImage), 78, 55, true, Kind::shadowBottom },
    { KESMO_PICTURE (enableButtonStrip), 44, 88, true, Kind::strip },
    { KESMO_PICTURE (sectionEnableButtonStrip), 60, 96, true, Kind::strip },
    { KESMO_PICTURE (delayLinkButtonStrip), 40, 78, true, Kind::strip },
    { KESMO_PICTURE (revButtonStrip), 50, 90, false, Kind::strip },
    { KESMO_PICTURE (halfButtonStrip), 48, 80, false, Kind::strip },
    { KESMO_PICTURE (doubleButtonStrip), 48, 80, false, Kind::strip },
    { KESMO_PICTURE (linkButtonStrip), 48, 80, false, Kind::strip },
    { KESMO_PICTURE (noteL1ButtonStrip), 48, 80, false, Kind::strip },
    { KESMO_PICTURE (noteL2ButtonStrip), 48, 80, false, Kind::strip },
    { KESMO_PICTURE (noteL3ButtonStrip), 48, 80, false, Kind::strip },
    { KESMO_PICTURE (noteL4ButtonStrip), 48, 80, false, Kind::strip },
    { KESMO_PICTURE (noteR1ButtonStrip), 48, 80, false, Kind::strip },
    { KESMO_PICTURE (noteR2ButtonStrip), 48, 80, false, Kind::strip },
    { KESMO_PICTURE (noteR3ButtonStrip), 48, 80, false, Kind::strip },
    { KESMO_PICTURE (noteR4ButtonStrip), 48, 80, false, Kind::strip },
    { KESMO_PICTURE (stop1_8HitImage), 140, 83, true, Kind::hitArea },
    { KESMO_PICTURE (stop1_4HitImage), 142, 83, true, Kind::hitArea },
    { KESMO_PICTURE (stop1_2HitImage), 123, 83, true, Kind::hitArea },
    { KESMO_PICTURE (distortionModeHitImage), 510, 69, true, Kind::hitArea },
};

#undef KESMO_PICTURE

// Reads four bytes most significant first, which is how PNG stores its header integers. Going
// through unsigned char keeps bytes of 0x80 and above from sign-extending. For example, bytes 00
// 00 00 2C give 44.
int bigEndian32 (const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*> (bytes);
    return static_cast<int> ((juce::uint32) b[0] << 24 | (juce::uint32) b[1] << 16 | (juce::uint32) b[2] << 8 | (juce::uint32) b[3]);
}

// Mean brightness of a frame as it shows over black.
double meanBrightness (const juce::Image& image, int top, int height)
{
    // Weighting brightness by alpha treats transparent pixels as black, so the result lies between
    // 0 and 1 for any format. It is divided by the frame's pixel count.
    double sum = 0.0;
    for (int y = top; y < top + height; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += static_cast<double> (c.getBrightness() * c.getFloatAlpha());
        }
    return sum / (image.getWidth() * height);
}

// Requires every non-transparent pixel to be pure black. Those pixels must span exactly columns 31
// to 46 and rows patchTop to patchTop + 11, with no alpha above 156. The darkness must also fall
// off row by row away from the dark edge.
void expectShadowPatch (const juce::Image& image, int patchTop, bool darkestAtTop, const char* name)
{
    constexpr int left = 31, right = 46, rows = 12;
    // Sentinels: the first visible pixel replaces all four bounds. A fully transparent image keeps
    // minX at the width and maxX at -1, which fails the checks below.
    int minX = image.getWidth(), maxX = -1, minY = image.getHeight(), maxY = -1, maxAlpha = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() == 0)
                continue;
            minX = std::min (minX, x);
            maxX = std::max (maxX, x);
            minY = std::min (minY, y);
            maxY = std::max (maxY, y);
            maxAlpha = std::max (maxAlpha, (int) c.getAlpha());
            EXPECT_EQ (c.getRed() + c.getGreen() + c.getBlue(), 0) << name << " is not black at " << x << ", " << y;
        }

    EXPECT_EQ (minX, left) << name;
    EXPECT_EQ (maxX, right) << name;
    EXPECT_EQ (minY, patchTop) << name;
    EXPECT_EQ (maxY, patchTop + rows - 1) << name;
    EXPECT_LE (maxAlpha, 156) << name;

    // Each row no darker than the one on the dark side of it.
    auto rowMax = [&] (int y)
    {
        int m = 0;
        for (int x = left; x <= right; ++x)
            m = std::max (m, (int) image.getPixelAt (x, y).getAlpha());
        return m;
    };
    for (int i = 1; i < rows; ++i)
    {
        // Walks from the dark edge outwards. With darkestAtTop and patchTop 6, i = 1 compares row
        // 6 with row 7. From the bottom with patchTop 36, i = 1 compares row 47 with row 46.
        const auto nearer = darkestAtTop ? patchTop + i - 1 : patchTop + rows - i;
        const auto further = darkestAtTop ? patchTop + i : patchTop + rows - 1 - i;
        EXPECT_GE (rowMax (nearer), rowMax (further)) << name << " row " << further;
    }
    // The row checks alone allow equal rows; this strict check between the two edges rejects a
    // patch with no gradient at all.
    EXPECT_GT (rowMax (darkestAtTop ? patchTop : patchTop + rows - 1), rowMax (darkestAtTop ? patchTop + rows - 1 : patchTop)) << name;
}
} // namespace

// Inserting into a set drops duplicate names, so a size of 28 proves that the 28 rows are
// distinct. Each resource name must then be in the set exactly once.
TEST (Pictures, TheModuleHoldsExactlyTheCataloguedPictures)
{
    std::set<juce::String> catalogued;
    for (const auto& c : pictureCases)
        catalogued.insert (c.name);

    ASSERT_EQ (catalogued.size(), 28u);
    ASSERT_EQ (KesmoPictures::namedResourceListSize, 28);
    for (int i = 0; i < KesmoPictures::namedResourceListSize; ++i)
        EXPECT_EQ (catalogued.count (KesmoPictures::namedResourceList[i]), 1u) << KesmoPictures::namedResourceList[i];
}

// In a PNG, the 8-byte signature and 4-byte chunk length come first. The chunk type then sits at
// bytes 12 to 15, width at 16, height at 20, bit depth at 24 and colour type at 25. The header
// chunk's data ends at byte 32, so the size must exceed 33 before any of these reads.
TEST (Pictures, EachHasItsSizeChannelsAndLayout)
{
    for (const auto& c : pictureCases)
    {
        // The PNG header: 8 bits per channel, RGB (2) or RGBA (6).
        ASSERT_GT (c.size, 33) << c.name;
        EXPECT_EQ (juce::String (c.data + 12, 4), "IHDR") << c.name;
        EXPECT_EQ (bigEndian32 (c.data + 16), c.width) << c.name;
        EXPECT_EQ (bigEndian32 (c.data + 20), c.height) << c.name;
        EXPECT_EQ (c.data[24], 8) << c.name;
        EXPECT_EQ (c.data[25], c.hasAlpha ? 6 : 2) << c.name;

        const auto image = c.picture();
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
        // The decoded format must follow the header, so a PNG with alpha has to load as ARGB.
        EXPECT_EQ (image.getFormat(), c.hasAlpha ? juce::Image::ARGB : juce::Image::RGB) << c.name;

        switch (c.kind)
        {
            case Kind::strip:
            {
                // Off frame above, on frame below: the lit frame is the brighter one.
                ASSERT_EQ (c.height % 2, 0) << c.name;
                const auto frameHeight = c.height / 2;
                // The lit lower frame must beat the upper one by more than 0.02 in mean
                // brightness, not merely by rounding.
                EXPECT_GT (meanBrightness (image, frameHeight, frameHeight), meanBrightness (image, 0, frameHeight) + 0.02) << c.name;
                break;
            }
            case Kind::hitArea:
            {
                // Counts pixels with any alpha at all; a hit-area picture must have none.
                int opaque = 0;
                for (int y = 0; y < c.height; ++y)
                    for (int x = 0; x < c.width; ++x)
                        opaque += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
                EXPECT_EQ (opaque, 0) << c.name;
                break;
            }
            case Kind::knob:
                // All four corners must be transparent and the centre pixel, (39, 27) for the
                // 78x55 knob, fully opaque.
                for (const auto& corner : { juce::Point<int> (0, 0), { c.width - 1, 0 }, { 0, c.height - 1 }, { c.width - 1, c.height - 1 } })
                    EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << c.name << " corner " << corner.toString();
                EXPECT_EQ (image.getPixelAt (c.width / 2, c.height / 2).getAlpha(), 255) << c.name;
                break;
            case Kind::shadowTop:
                // The top shadow covers rows 6 to 17 and darkens upwards; the bottom shadow covers
                // rows 36 to 47 and darkens downwards.
                expectShadowPatch (image, 6, true, c.name);
                break;
            case Kind::shadowBottom:
                expectShadowPatch (image, 36, false, c.name);
                break;
            case Kind::plain:
                break;
        }
    }
}

// Row 6 + row of the top shadow must equal row 47 - row of the bottom one, so row 6 pairs with 47
// and row 17 with 36. The 78-pixel width is fixed by the catalogue.
TEST (Pictures, TheBottomShadowIsTheTopShadowMirrored)
{
    const auto top = kesmo::pictures::knobShadowTopImage();
    const auto bottom = kesmo::pictures::knobShadowBottomImage();

    for (int row = 0; row < 12; ++row)
        for (int x = 0; x < 78; ++x)
            EXPECT_EQ (bottom.getPixelAt (x, 47 - row).getAlpha(), top.getPixelAt (x, 6 + row).getAlpha()) << x << ", " << row;
}

TEST (Pictures, RollerPhasesDiffer)
{
    // The animation alternates the two phases, sharp and blurred: identical
    // frames would show a roller standing still.
    const std::pair<juce::Image, juce::Image> pairs[] = {
        { kesmo::pictures::rollerFrame1Image(), kesmo::pictures::rollerFrame2Image() },
        { kesmo::pictures::rollerBlurFrame1Image(), kesmo::pictures::rollerBlurFrame2Image() },
        { kesmo::pictures::rollerFrame1Image(), kesmo::pictures::rollerBlurFrame1Image() },
    };

    for (const auto& [first, second] : pairs)
    {
        int differing = 0;
        for (int y = 0; y < first.getHeight(); ++y)
            for (int x = 0; x < first.getWidth(); ++x)
                differing += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;
        // Both pictures in each pair are 405x83 in the catalogue. More than 3361 of their 33615
        // pixels must therefore differ, so a near-copy fails.
        EXPECT_GT (differing, first.getWidth() * first.getHeight() / 10);
    }
}
