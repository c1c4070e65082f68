// The client's built-in skin: every default picture of the skin store, generated at build
// time from the SVG sources in data/skin and linked into the program.
#pragma once

struct VoBuiltinPictureSize {
    int width;
    int height;
};

struct VoBuiltinPicture {
    const char* name;            // component name of the store image, e.g. "ImgMainFormBG"
    const char* kind;            // "jpg", "ico" or "bmp"
    const unsigned char* data;   // the complete picture file
    unsigned long size;          // its size in bytes
    // The sizes of its images as its header gives them: one for "jpg" and "bmp", an icon's in
    // the order of its directory.  The program lays its windows out with them without reading
    // the pictures it does not show.
    const VoBuiltinPictureSize* imageSizes;
    unsigned long imageCount;
    // For a JPEG picture the program decodes as it starts (data/skin/startup_pictures.txt):
    // its pixels as the program's own decoder gives them at build time, imageSizes[0] of
    // them, 0xAABBGGRR row by row from the top, in page-aligned read-only data, so that the
    // program copies them instead of decoding.  Null for every other picture.
    const unsigned int* pixels;
    // The read-only block that holds every built-in picture's bytes and carried pixels, the
    // same for all of them: the program gives its pages back to the kernel once it has
    // decoded what it shows (VclSetBuiltinPictureBlock).
    const unsigned char* blockBegin;
    const unsigned char* blockEnd;
};

// The built-in picture of a store image, or null when there is none of that name
// (names are compared exactly, with their case).
const VoBuiltinPicture* VoFindBuiltinPicture(const char* name);

// All built-in pictures, sorted by name; *count receives their number.
const VoBuiltinPicture* VoBuiltinPictures(unsigned long* count);
