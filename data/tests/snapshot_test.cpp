// Composes the main window, the About window, the message box, the progress box and the
// Wi-Fi Direct device map from the built-in pictures at their layout places, and writes them
// as PNG files (transparent where the window region cuts the key colour away) for review:
// $VO_SKIN_SNAPSHOT_DIR/*.png.
#include "builtin_skin.h"
#include "picture_readers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Looks the picture up in the built-in table by name and decodes its bytes by the record's kind.
// An unknown name throws, which fails the test with the name in the message instead of leaving an
// empty patch in the snapshot.
testpic::Picture load(const char* name) {
    const VoBuiltinPicture* p = VoFindBuiltinPicture(name);
    if (!p) throw std::runtime_error(std::string("no picture ") + name);
    std::vector<unsigned char> bytes(p->data, p->data + p->size);
    std::string kind = p->kind;
    if (kind == "jpg") return testpic::decodeJpeg(bytes);
    if (kind == "bmp") return testpic::decodeBmp(bytes);
    // Any kind other than "jpg" or "bmp" goes to the icon decoder, and the last image it returns
    // is the one drawn.
    return testpic::decodeIco(bytes).back();
}

// Holds the picture being composed as RGBA, four bytes per pixel in R, G, B, A order. Every
// drawing method clips against its width and height, so layout places may run past the edges.
struct Canvas {
    testpic::Picture pic;
    // rgb is packed as 0xRRGGBB, so 0xE8F3F9 gives R 0xE8, G 0xF3 and B 0xF9. Every pixel starts
    // opaque, so only background() can make a pixel transparent.
    Canvas(int w, int h, unsigned rgb) {
        pic.width = w;
        pic.height = h;
        pic.rgba.resize((size_t)w * h * 4);
        for (size_t i = 0; i < (size_t)w * h; ++i) {
            pic.rgba[i * 4] = (unsigned char)(rgb >> 16);
            pic.rgba[i * 4 + 1] = (unsigned char)(rgb >> 8);
            pic.rgba[i * 4 + 2] = (unsigned char)rgb;
            pic.rgba[i * 4 + 3] = 255;
        }
    }
    // A window background: key-coloured pixels become transparent, as the region does.
    void background(const char* name) {
        // Only the overlap of the picture and the canvas is copied. Canvas pixels outside it keep
        // the fill colour and stay opaque.
        testpic::Picture bg = load(name);
        for (int y = 0; y < std::min(bg.height, pic.height); ++y)
            for (int x = 0; x < std::min(bg.width, pic.width); ++x) {
                const unsigned char* s = bg.at(x, y);
                unsigned char* d = pic.at(x, y);
                // The key is exactly R 255, G 0, B 0. Such pixels keep their colour but get alpha
                // 0, and every other pixel gets alpha 255, whatever alpha the picture itself had.
                bool key = s[0] == 255 && s[1] == 0 && s[2] == 0;
                d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = key ? 0 : 255;
            }
    }
    // A control showing a picture at (left, top), cut to `width` pixels when given.
    void put(const char* name, int left, int top, int width = -1) {
        testpic::Picture p = load(name);
        // A negative width shows the whole picture. A width above the picture's own is cut to it,
        // so 84 on a 60-pixel-wide picture still draws 60 columns.
        int w = width < 0 ? p.width : std::min(width, p.width);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < w; ++x) {
                int cx = left + x, cy = top + y;
                if (cx < 0 || cy < 0 || cx >= pic.width || cy >= pic.height) continue;
                const unsigned char* s = p.at(x, y);
                unsigned char* d = pic.at(cx, cy);
                unsigned a = s[3];
                // Source-over blend by the picture's alpha: with s 255, d 0 and a 128, the result
                // is (255*128 + 0)/255 = 128. Canvas alpha is never touched here, so a control
                // drawn over a key-cut pixel stays transparent in the PNG.
                for (int c = 0; c < 3; ++c) d[c] = (unsigned char)((s[c] * a + d[c] * (255 - a)) / 255);
            }
    }
    // Draws a one-pixel outline with corners at (left, top) and (left + w - 1, top + h - 1). Each
    // pixel goes through set(), so the outline clips and leaves alpha alone.
    void frame(int left, int top, int w, int h, unsigned rgb) {
        for (int x = left; x < left + w; ++x)
            for (int y : {top, top + h - 1}) set(x, y, rgb);
        for (int y = top; y < top + h; ++y)
            for (int x : {left, left + w - 1}) set(x, y, rgb);
    }
    void set(int x, int y, unsigned rgb) {
        if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) return;
        unsigned char* d = pic.at(x, y);
        d[0] = (unsigned char)(rgb >> 16), d[1] = (unsigned char)(rgb >> 8), d[2] = (unsigned char)rgb;
    }
};

// Uses VO_SKIN_SNAPSHOT_DIR when it is set and not empty, otherwise the system temporary
// directory. The directory is created on every call, so the first write needs no setup.
std::string snapshotPath(const char* file) {
    const char* dir = std::getenv("VO_SKIN_SNAPSHOT_DIR");
    std::filesystem::path p = dir && *dir ? dir : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(p);
    return (p / file).string();
}

}  // namespace

// Each window is composed on its own canvas in drawing order, later controls over earlier ones,
// and is written as PNG before the next one is built.
TEST(SkinSnapshots, WindowsComposedFromTheBuiltInSkin) {
    Canvas main(400, 162, 0xE8F3F9);
    main.background("ImgMainFormBG");
    main.put("ImgBtnExtendedAP_Normal", 180, 25);
    main.put("ImgBtnSiteSurvey_Down", 207, 25);
    main.put("ImgBtnLinkInfo_Normal", 233, 25);
    main.put("ImgBtnProfile_Normal", 259, 25);
    main.put("ImgBtnAdvanced_Disabled", 286, 25);
    main.put("ImgBtnAbout_Normal", 312, 25);
    main.put("ImgMainFormPartition", 338, 30);
    main.put("ImgBtnMainFormClose_Normal", 373, 30);
    main.put("ImgMainFormRadioOn", 13, 65);
    main.put("ImgMainFormKeyDisabled", 14, 96);
    main.put("ImgMainFormKeyEnabled", 13, 96);
    main.put("ImgMainFormLinkQualityDisabled", 14, 123);
    // Drawn at the same place as the disabled bar above it, so only the first 30 columns change
    // and the disabled picture still shows to their right.
    main.put("ImgMainFormLinkQuality", 14, 123, 30);  // 3 of 5 fifths
    testpic::writePng(snapshotPath("main_window.png"), main.pic);
    // The outline is cut at the corners only; the buttons sit inside it.
    EXPECT_EQ(main.pic.at(0, 0)[3], 0);
    EXPECT_EQ(main.pic.at(200, 37)[3], 255);

    Canvas about(400, 218, 0xE8F3F9);
    about.background("ImgAboutFormBG");
    about.put("ImgBtnAboutFormClose_Normal", 375, 8);
    about.frame(36, 55, 332, 84, 0x9DBFDB);
    about.frame(36, 142, 332, 25, 0x9DBFDB);
    about.put("ImgCorvaneWebSite", 36, 172);
    testpic::writePng(snapshotPath("about_window.png"), about.pic);

    Canvas box(314, 121, 0xF0F0F0);
    box.put("ImgMessageBoxIcon", 12, 16);
    box.frame(60 + 62, 78 + 4, 75, 25, 0x7A7A7A);
    testpic::writePng(snapshotPath("message_box.png"), box.pic);
    Canvas warning(314, 121, 0xF0F0F0);
    warning.put("ImgMessageBoxWarningIcon", 12, 16);
    warning.frame(60 + 62, 78 + 4, 75, 25, 0x7A7A7A);
    testpic::writePng(snapshotPath("message_box_warning.png"), warning.pic);

    Canvas progress(280, 80, 0xE8F3F9);
    progress.background("ImgProgressMsgBox");
    progress.put("ImgSG03", 22, 18);
    progress.put("ImgProgressBar", 96, 47, 84);  // 60 %
    testpic::writePng(snapshotPath("progress_box.png"), progress.pic);
    EXPECT_EQ(progress.pic.at(0, 0)[3], 0);

    // The Wi-Fi Direct page: own device in the centre of the ring, lines to the devices.
    Canvas map(400, 334, 0xE8F3F9);
    map.background("ImgAdvancedFrameWiFiDirect");
    struct Line { const char* name; int x, y; } lines[] = {
        {"ImgConnectLine0", 61, 78}, {"ImgConnectLine1", 96, 91}, {"ImgConnectLine2", 110, 107},
        {"ImgConnectLine3", 119, 163}, {"ImgConnectLine4", 121, 219}, {"ImgConnectLine2_0", 226, 41},
        {"ImgConnectLine2_1", 229, 91}};
    // The lines are drawn first, in table order, so the device pictures placed after them lie on
    // top.
    for (auto& l : lines) map.put(l.name, l.x, l.y);
    map.put("ImgWiFiDirectOn", 59, 190);
    map.put("ImgDeviceNB", 33 + 2, 28 + 2);
    map.put("ImgDeviceSmartphone", 106 + 2, 42 + 2);
    map.put("ImgDeviceAP_Owner", 179 + 2, 64 + 2);
    map.put("ImgWIFiDirectGO", 179 + 37, 64);
    map.put("ImgDeviceTV", 216 + 2, 129 + 2);
    map.put("ImgDeviceLegacy", 231 + 2, 198 + 2);
    map.put("ImgDevicePrinter", 288 + 1, 7 + 1);
    map.put("ImgDeviceCamera", 306 + 1, 82 + 1);
    map.frame(8, 262, 384, 66, 0x9DBFDB);
    testpic::writePng(snapshotPath("wifidirect_page.png"), map.pic);

    // file_size throws when a file is missing, so a file that was never written fails the test
    // with an exception. The streamed name tells which file was empty.
    for (const char* f : {"main_window.png", "about_window.png", "message_box.png", "progress_box.png",
                          "wifidirect_page.png"})
        EXPECT_TRUE(std::filesystem::file_size(snapshotPath(f)) > 0) << f;
}
