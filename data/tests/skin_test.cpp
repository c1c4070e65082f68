// The built-in skin: every store image resolves to a decodable picture of its kind and size,
// window backgrounds carry a clean transparent key, and the look can be checked on snapshots.
#include "builtin_skin.h"
#include "picture_readers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Holds one row of the expectation table: the store name, the kind string the store must report,
// which also picks the decoder, and the sizes, in directory order for icons.
struct Expected {
    const char* name;
    const char* kind;
    std::vector<std::pair<int, int>> sizes;  // one per icon image; one for JPEG and bitmap
};

// Every image of the skin store with its kind and the size the window layouts need.
const std::vector<Expected>& expectedPictures() {
    // Built on the first call and shared by all tests; its 255 rows are what the store count is
    // checked against.
    static const std::vector<Expected> table = {
    {"ImgBtnMainFormClose_Normal", "jpg", {{15, 15}}},
    {"ImgBtnMainFormClose_Down", "jpg", {{15, 15}}},
    {"ImgBtnMainFormHelp_Normal", "jpg", {{15, 15}}},
    {"ImgBtnMainFormHelp_Down", "jpg", {{15, 15}}},
    {"ImgMainFormPartition", "jpg", {{10, 15}}},
    {"ImgBtnLinkInfo_Normal", "jpg", {{25, 25}}},
    {"ImgBtnLinkInfo_Down", "jpg", {{25, 25}}},
    {"ImgBtnLinkInfo_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnProfile_Normal", "jpg", {{25, 25}}},
    {"ImgBtnProfile_Down", "jpg", {{25, 25}}},
    {"ImgBtnProfile_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnSiteSurvey_Normal", "jpg", {{25, 25}}},
    {"ImgBtnSiteSurvey_Down", "jpg", {{25, 25}}},
    {"ImgBtnSiteSurvey_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnAdvanced_Normal", "jpg", {{25, 25}}},
    {"ImgBtnAdvanced_Down", "jpg", {{25, 25}}},
    {"ImgBtnAdvanced_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnAbout_Normal", "jpg", {{25, 25}}},
    {"ImgBtnAbout_Down", "jpg", {{25, 25}}},
    {"ImgBtnAbout_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnExtendedAP_Normal", "jpg", {{25, 25}}},
    {"ImgBtnExtendedAP_Down", "jpg", {{25, 25}}},
    {"ImgBtnExtendedAP_Disabled", "jpg", {{25, 25}}},
    {"ImgMainFormLinkQuality", "jpg", {{50, 14}}},
    {"ImgMainFormRadioOn", "jpg", {{30, 26}}},
    {"ImgMainFormRadioOff", "jpg", {{28, 27}}},
    {"ImgMainFormKeyEnabled", "jpg", {{28, 24}}},
    {"ImgMainFormKeyDisabled", "jpg", {{28, 24}}},
    {"ImgMainFormBG", "jpg", {{400, 162}}},
    {"ImgMainFormLinkQualityDisabled", "jpg", {{50, 14}}},
    {"ImgMainFormLinkQualityDisconnected", "jpg", {{50, 14}}},
    {"ImgLinkInfoFormBG", "jpg", {{400, 218}}},
    {"ImgBtnLinkInfoFormClose_Normal", "jpg", {{15, 15}}},
    {"ImgBtnLinkInfoFormClose_Down", "jpg", {{15, 15}}},
    {"ImgBtnLinkInfoWireless_Normal", "jpg", {{24, 26}}},
    {"ImgBtnLinkInfoWireless_Down", "jpg", {{24, 26}}},
    {"ImgBtnLinkInfoWireless_Disabled", "jpg", {{24, 26}}},
    {"ImgBtnLinkInfoThroughput_Normal", "jpg", {{24, 26}}},
    {"ImgBtnLinkInfoThroughput_Down", "jpg", {{24, 26}}},
    {"ImgBtnLinkInfoThroughput_Disabled", "jpg", {{24, 26}}},
    {"ImgBtnLinkInfoStatistic_Normal", "jpg", {{24, 26}}},
    {"ImgBtnLinkInfoStatistic_Down", "jpg", {{24, 26}}},
    {"ImgBtnLinkInfoStatistic_Disabled", "jpg", {{24, 26}}},
    {"ImgLinkInfoSignalBar", "jpg", {{186, 10}}},
    {"ImgLinkInfoSignalBar_BG", "jpg", {{186, 10}}},
    {"ImgBtnLinkInfoStatisticResetCounter_Normal", "jpg", {{25, 25}}},
    {"ImgBtnLinkInfoStatisticResetCounter_Down", "jpg", {{25, 25}}},
    {"ImgProfileFormBG", "jpg", {{400, 300}}},
    {"ImgBtnProfileFormClose_Normal", "jpg", {{15, 15}}},
    {"ImgBtnProfileFormClose_Down", "jpg", {{15, 15}}},
    {"ImgBtnProfileAdd_Normal", "jpg", {{25, 25}}},
    {"ImgBtnProfileAdd_Down", "jpg", {{25, 25}}},
    {"ImgBtnProfileAdd_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnProfileDelete_Normal", "jpg", {{25, 25}}},
    {"ImgBtnProfileDelete_Down", "jpg", {{25, 25}}},
    {"ImgBtnProfileDelete_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnProfileEdit_Normal", "jpg", {{25, 25}}},
    {"ImgBtnProfileEdit_Down", "jpg", {{25, 25}}},
    {"ImgBtnProfileEdit_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnProfileImport_Normal", "jpg", {{25, 25}}},
    {"ImgBtnProfileImport_Down", "jpg", {{25, 25}}},
    {"ImgBtnProfileImport_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnProfileExport_Normal", "jpg", {{25, 25}}},
    {"ImgBtnProfileExport_Down", "jpg", {{25, 25}}},
    {"ImgBtnProfileExport_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnProfileActivate_Normal", "jpg", {{25, 25}}},
    {"ImgBtnProfileActivate_Down", "jpg", {{25, 25}}},
    {"ImgBtnProfileActivate_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnProfileWPS_Normal", "jpg", {{25, 25}}},
    {"ImgBtnProfileWPS_Down", "jpg", {{25, 25}}},
    {"ImgBtnProfileWPS_Disabled", "jpg", {{25, 25}}},
    {"ImgProfileStatusBar", "jpg", {{200, 12}}},
    {"ImgProfileStatusBar_BG", "jpg", {{200, 12}}},
    {"ImgBtnProfileEditFormClose_Normal", "jpg", {{15, 15}}},
    {"ImgBtnProfileEditFormClose_Down", "jpg", {{15, 15}}},
    {"ImgBtnProfileNext_Normal", "jpg", {{25, 25}}},
    {"ImgBtnProfileNext_Down", "jpg", {{25, 25}}},
    {"ImgBtnProfileNext_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnProfileBack_Normal", "jpg", {{25, 25}}},
    {"ImgBtnProfileBack_Down", "jpg", {{25, 25}}},
    {"ImgBtnProfileBack_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnProfileCancel_Normal", "jpg", {{25, 25}}},
    {"ImgBtnProfileCancel_Down", "jpg", {{25, 25}}},
    {"ImgBtnProfileCancel_Diabled", "jpg", {{25, 25}}},
    {"ImgBtnProfEditWAPICertManager_Normal", "jpg", {{25, 25}}},
    {"ImgBtnProfEditWAPICertManager_Down", "jpg", {{25, 25}}},
    {"ImgSiteSurveyFormBG", "jpg", {{408, 380}}},
    {"ImgBtnSiteSurveyFormClose_Normal", "jpg", {{15, 15}}},
    {"ImgBtnSiteSurveyFormClose_Down", "jpg", {{15, 15}}},
    {"ImgBtnSiteSurveyRescan_Normal", "jpg", {{25, 25}}},
    {"ImgBtnSiteSurveyRescan_Down", "jpg", {{25, 25}}},
    {"ImgBtnSiteSurveyRescan_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnSiteSurveyConnect_Normal", "jpg", {{25, 25}}},
    {"ImgBtnSiteSurveyConnect_Down", "jpg", {{25, 25}}},
    {"ImgBtnSiteSurveyConnect_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnSiteSurveyAdd2Prof_Normal", "jpg", {{25, 25}}},
    {"ImgBtnSiteSurveyAdd2Prof_Down", "jpg", {{25, 25}}},
    {"ImgBtnSiteSurveyAdd2Prof_Disabled", "jpg", {{25, 25}}},
    {"ImgSiteSurvey11A", "ico", {{16, 16}}},
    {"ImgSiteSurvey11B", "ico", {{16, 16}}},
    {"ImgSiteSurvey11G", "ico", {{16, 16}}},
    {"ImgSiteSurvey11N", "ico", {{16, 16}}},
    {"ImgSiteSurveyActive", "ico", {{16, 16}}},
    {"ImgSiteSurveyActiveDisabled", "ico", {{16, 16}}},
    {"ImgSiteSurveyAdHoc", "ico", {{16, 16}}},
    {"ImgSiteSurveyInfrastructure", "ico", {{16, 16}}},
    {"ImgSiteSurveySecurity", "ico", {{16, 16}}},
    {"ImgSiteSurveyWAPI", "ico", {{16, 16}}},
    {"ImgSiteSurveyWPS", "ico", {{16, 16}}},
    {"ImgAdvancedFormBG", "jpg", {{400, 380}}},
    {"ImgBtnAdvancedFormClose_Normal", "jpg", {{15, 15}}},
    {"ImgBtnAdvancedFormClose_Down", "jpg", {{15, 15}}},
    {"ImgBtnAdvancedWireless_Normal", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedWireless_Down", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedWireless_Disabled", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedWMM_Normal", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedWMM_Down", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedWMM_Disabled", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedCCX_Normal", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedCCX_Down", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedCCX_Disabled", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedCertCenter_Normal", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedCertCenter_Down", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedCertCenter_Disabled", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedTest_Normal", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedTest_Down", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedTest_Disabled", "jpg", {{24, 26}}},
    {"ImgBtnBrowser_Normal", "jpg", {{25, 25}}},
    {"ImgBtnBrowser_Down", "jpg", {{25, 25}}},
    {"ImgAdvancedCertManagerBtnInstallCert_Normal", "jpg", {{25, 25}}},
    {"ImgAdvancedCertManagerBtnInstallCert_Down", "jpg", {{25, 25}}},
    {"ImgAdvancedCertManagerBtnInstallCert_Disabled", "jpg", {{25, 25}}},
    {"ImgAdvancedCertManagerBtnMoveUp_Normal", "jpg", {{25, 25}}},
    {"ImgAdvancedCertManagerBtnMoveUp_Down", "jpg", {{25, 25}}},
    {"ImgAdvancedCertManagerBtnMoveUp_Disabled", "jpg", {{25, 25}}},
    {"ImgAdvancedCertManagerBtnMoveDown_Normal", "jpg", {{25, 25}}},
    {"ImgAdvancedCertManagerBtnMoveDown_Down", "jpg", {{25, 25}}},
    {"ImgAdvancedCertManagerBtnMoveDown_Disabled", "jpg", {{25, 25}}},
    {"ImgAdvancedCertManagerBtnDelete_Normal", "jpg", {{25, 25}}},
    {"ImgAdvancedCertManagerBtnDelete_Down", "jpg", {{25, 25}}},
    {"ImgAdvancedCertManagerBtnDelete_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnAdvancedWiFiDirect_Normal", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedWiFiDirect_Down", "jpg", {{24, 26}}},
    {"ImgBtnAdvancedWiFiDirect_Disabled", "ico", {{24, 26}}},
    {"ImgAdvancedFrameWiFiDirect", "jpg", {{400, 334}}},
    {"ImgWiFiDirectOn", "jpg", {{64, 64}}},
    {"ImgWiFiDirectOff", "jpg", {{64, 64}}},
    {"ImgConnectLine0", "ico", {{27, 114}}},
    {"ImgConnectLine1", "ico", {{33, 102}}},
    {"ImgConnectLine2", "ico", {{81, 93}}},
    {"ImgConnectLine3", "ico", {{102, 49}}},
    {"ImgConnectLine4", "ico", {{113, 9}}},
    {"ImgConnectLine2_0", "ico", {{68, 40}}},
    {"ImgConnectLine2_1", "ico", {{80, 16}}},
    {"ImgDeviceUnknown", "ico", {{48, 48}}},
    {"ImgDeviceUnknown_Owner", "ico", {{48, 48}}},
    {"ImgDeviceNB", "ico", {{48, 48}}},
    {"ImgDeviceNB_Owner", "ico", {{48, 48}}},
    {"ImgDevicePC", "ico", {{48, 48}}},
    {"ImgDevicePC_Owner", "ico", {{48, 48}}},
    {"ImgDeviceCamera", "ico", {{48, 48}}},
    {"ImgDeviceCamera_Owner", "ico", {{48, 48}}},
    {"ImgDeviceTV", "ico", {{48, 48}}},
    {"ImgDeviceTV_Owner", "ico", {{48, 48}}},
    {"ImgDeviceAP", "ico", {{48, 48}}},
    {"ImgDeviceAP_Owner", "ico", {{48, 48}}},
    {"ImgDeviceSmartphone", "ico", {{48, 48}}},
    {"ImgDeviceSmartphone_Owner", "ico", {{48, 48}}},
    {"ImgDevicePrinter", "ico", {{48, 48}}},
    {"ImgDevicePrinter_Owner", "ico", {{48, 48}}},
    {"ImgDeviceLegacy", "ico", {{48, 48}}},
    {"ImgBtnWPSConnect_Normal", "jpg", {{25, 25}}},
    {"ImgBtnWPSConnect_Down", "jpg", {{25, 25}}},
    {"ImgBtnWPSConnect_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnKey_Normal", "jpg", {{25, 25}}},
    {"ImgBtnKey_Down", "jpg", {{25, 25}}},
    {"ImgBtnKey_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnRotationClockwise_Normal", "jpg", {{20, 20}}},
    {"ImgBtnRotationClockwise_Down", "jpg", {{20, 20}}},
    {"ImgBtnRotationCounterwise_Normal", "jpg", {{20, 20}}},
    {"ImgBtnRotationCounterwise_Down", "jpg", {{20, 20}}},
    {"ImgWIFiDirectGO", "ico", {{16, 16}}},
    {"ImgWiFiDirectSettingForm", "jpg", {{400, 218}}},
    {"ImgWiFiDirectSettingFrame", "bmp", {{400, 172}}},
    {"ImgBtnWiFiDirectSettingFromClose_Normal", "jpg", {{15, 15}}},
    {"ImgBtnWiFiDirectSettingFromClose_Down", "jpg", {{15, 15}}},
    {"ImgBtnWiFiDirectSettingNext_Normal", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectSettingNext_Down", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectSettingNext_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectSettingBack_Normal", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectSettingBack_Down", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectSettingBack_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectSettingCancel_Normal", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectSettingCancel_Down", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectSettingCancel_Disabled", "jpg", {{25, 25}}},
    {"ImgWiFiDirectProfileForm", "jpg", {{400, 218}}},
    {"ImgBtnWiFiDirectProfileFormClose_Normal", "jpg", {{15, 15}}},
    {"ImgBtnWiFiDirectProfileFormClose_Down", "jpg", {{15, 15}}},
    {"ImgBtnWiFiDirectProfileAdd_Normal", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectProfileAdd_Down", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectProfileAdd_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectProfileDelete_Normal", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectProfileDelete_Down", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectProfileDelete_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectProfileDetail_Normal", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectProfileDetail_Down", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectProfileDetail_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectProfileActivate_Normal", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectProfileActivate_Down", "jpg", {{25, 25}}},
    {"ImgBtnWiFiDirectProfileActivate_Disabled", "jpg", {{25, 25}}},
    {"ImgWiFiDirectMediaSharingForm", "jpg", {{400, 218}}},
    {"ImgBtnSharingMedia_Normal", "jpg", {{25, 25}}},
    {"ImgBtnSharingMedia_Down", "jpg", {{25, 25}}},
    {"ImgBtnSharingMedia_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnMediaSharingStart_Normal", "jpg", {{25, 25}}},
    {"ImgBtnMediaSharingStart_Down", "jpg", {{25, 25}}},
    {"ImgBtnMediaSharingStart_Disabled", "jpg", {{25, 25}}},
    {"ImgBtnMediaSharingStop_Normal", "jpg", {{25, 25}}},
    {"ImgBtnMediaSharingStop_Down", "jpg", {{25, 25}}},
    {"ImgBtnMediaSharingStop_Disabled", "jpg", {{25, 25}}},
    {"ImgAboutFormBG", "jpg", {{400, 218}}},
    {"ImgBtnAboutFormClose_Normal", "jpg", {{15, 15}}},
    {"ImgBtnAboutFormClose_Down", "jpg", {{15, 15}}},
    {"ImgCorvaneWebSite", "ico", {{100, 40}}},
    {"ImgCorvane", "ico", {{16, 16}, {32, 32}}},
    {"ImgExtendedAPFormBG", "jpg", {{400, 218}}},
    {"ImgBtnExtendedAPFormClose_Normal", "jpg", {{15, 15}}},
    {"ImgBtnExtendedAPFormClose_Down", "jpg", {{15, 15}}},
    {"ImgBtnExtendedAPConfig_Normal", "jpg", {{24, 26}}},
    {"ImgBtnExtendedAPConfig_Down", "jpg", {{24, 26}}},
    {"ImgBtnExtendedAPConfig_Disabled", "jpg", {{24, 26}}},
    {"ImgBtnExtendedAPMacTable_Normal", "jpg", {{24, 26}}},
    {"ImgBtnExtendedAPMacTable_Down", "jpg", {{24, 26}}},
    {"ImgBtnExtendedAPMacTable_Disabled", "jpg", {{24, 26}}},
    {"ImgTrayIconNoExist", "ico", {{16, 16}, {32, 32}}},
    {"ImgTrayIconLost", "ico", {{16, 16}, {32, 32}}},
    {"ImgTrayIconWeak", "ico", {{16, 16}, {32, 32}}},
    {"ImgTrayIconNormal", "ico", {{16, 16}, {32, 32}}},
    {"ImgTrayIconGood", "ico", {{16, 16}, {32, 32}}},
    {"ImgTrayIconWepError", "ico", {{16, 16}, {32, 32}}},
    {"ImgAuthenStatusForm", "jpg", {{300, 120}}},
    {"ImgMessageBoxIcon", "ico", {{32, 32}}},
    {"ImgMessageBoxWarningIcon", "ico", {{32, 32}}},
    {"ImgProgressMsgBox", "bmp", {{280, 80}}},
    {"ImgProgressBar", "jpg", {{140, 22}}},
    {"ImgSG01", "jpg", {{48, 48}}},
    {"ImgSG02", "jpg", {{48, 48}}},
    {"ImgSG03", "jpg", {{48, 48}}},
    {"ImgSG04", "jpg", {{48, 48}}},
    {"ImgSG05", "jpg", {{48, 48}}},
    {"ImgSG06", "jpg", {{48, 48}}},
    {"ImgSG07", "jpg", {{48, 48}}},
    {"ImgSG08", "jpg", {{48, 48}}},
    {"ImgSG09", "jpg", {{48, 48}}},
    {"ImgSG10", "jpg", {{48, 48}}},
    };
    return table;
}

// Decodes a store entry by its kind string. Anything other than "jpg" or "bmp" goes to the icon
// reader, which throws on data it cannot parse.
testpic::Picture decode(const VoBuiltinPicture& p) {
    // The readers take a vector, so the store bytes are copied into one.
    std::vector<unsigned char> bytes(p.data, p.data + p.size);
    std::string kind = p.kind;
    if (kind == "jpg") return testpic::decodeJpeg(bytes);
    if (kind == "bmp") return testpic::decodeBmp(bytes);
    // A multi-size icon returns its last directory image; for icons listed as 16 then 32, that is
    // the 32 by 32 image.
    auto icons = testpic::decodeIco(bytes);
    // decodeIco returns an empty vector without throwing when the directory count is 0, so that
    // case is caught here.
    if (icons.empty()) throw std::runtime_error("empty icon");
    return icons.back();
}

// Alpha is ignored, and only an exact (255, 0, 0) counts, so (254, 0, 0) is not key.
bool isKey(const testpic::Picture& pic, int x, int y) {
    const unsigned char* p = pic.at(x, y);
    return p[0] == 255 && p[1] == 0 && p[2] == 0;
}

}  // namespace

// Checks each table row three ways: against the store lookup, against the decoded bytes and
// against the sizes the store declares.
TEST(BuiltinSkin, EveryStoreImageHasAPictureOfItsKindAndSize) {
    const auto& table = expectedPictures();
    // Guards the table itself, so a dropped or added row fails here and not just as a changed
    // per-kind count.
    ASSERT_EQ(table.size(), 255u);
    int jpg = 0, ico = 0, bmp = 0;
    for (const Expected& e : table) {
        // Tags every failure below with the entry's name, because one loop body serves all 255
        // rows.
        SCOPED_TRACE(e.name);
        const VoBuiltinPicture* p = VoFindBuiltinPicture(e.name);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->name, e.name);
        // This is an ASSERT because a kind mismatch would send the bytes to the wrong decoder; it
        // ends the whole test at the first such row.
        ASSERT_STREQ(p->kind, e.kind);
        std::vector<unsigned char> bytes(p->data, p->data + p->size);
        std::string kind = e.kind;
        // Each comparison adds 1 to exactly one counter for the three known kinds.
        jpg += kind == "jpg";
        ico += kind == "ico";
        bmp += kind == "bmp";
        if (kind == "ico") {
            auto images = testpic::decodeIco(bytes);
            // The number of decoded images must equal the length of the table's size list before
            // both are indexed with i.
            ASSERT_EQ(images.size(), e.sizes.size());
            // The table's sizes, with which the program lays its windows out unread.
            ASSERT_EQ(p->imageCount, images.size());
            for (size_t i = 0; i < images.size(); ++i) {
                EXPECT_EQ(images[i].width, e.sizes[i].first);
                EXPECT_EQ(images[i].height, e.sizes[i].second);
                EXPECT_EQ(p->imageSizes[i].width, images[i].width);
                EXPECT_EQ(p->imageSizes[i].height, images[i].height);
            }
        } else {
            // Non-icons are single images. Any kind other than "jpg" here takes the bitmap reader,
            // which throws on bytes that are not a BMP.
            testpic::Picture pic = kind == "jpg" ? testpic::decodeJpeg(bytes) : testpic::decodeBmp(bytes);
            EXPECT_EQ(pic.width, e.sizes[0].first);
            EXPECT_EQ(pic.height, e.sizes[0].second);
            // imageSizes is read at index 0 only after the count is asserted to be 1.
            ASSERT_EQ(p->imageCount, 1u);
            EXPECT_EQ(p->imageSizes[0].width, pic.width);
            EXPECT_EQ(p->imageSizes[0].height, pic.height);
        }
    }
    // 206 JPEG images, 47 icons and 2 bitmaps make up the store.
    EXPECT_EQ(jpg, 206);
    // The three counts add up to 255, so every row has one of the three kinds.
    EXPECT_EQ(ico, 47);
    EXPECT_EQ(bmp, 2);
}

// Checks the store from its own side: the array with its count, its order, and lookups of names
// that are not in the table.
TEST(BuiltinSkin, TableHoldsExactlyTheStoreImagesSortedAndRejectsOtherNames) {
    unsigned long count = 0;
    // The entry count comes back through the pointer argument.
    const VoBuiltinPicture* all = VoBuiltinPictures(&count);
    ASSERT_EQ(count, 255u);
    std::set<std::string> expected;
    for (const Expected& e : expectedPictures()) expected.insert(e.name);
    for (unsigned long i = 0; i < count; ++i) {
        // Each store name must be a table name. With 255 distinct store names, all inside a set of
        // at most 255 table names, the two name sets are equal.
        EXPECT_TRUE(expected.count(all[i].name)) << all[i].name;
        // strcmp compares bytes, so uppercase sorts before lowercase. Requiring strictly less also
        // rules out two entries with the same name.
        if (i) { EXPECT_LT(std::strcmp(all[i - 1].name, all[i].name), 0); }
        // A zero-size entry would hand the decoders an empty buffer.
        EXPECT_GT(all[i].size, 0u);
    }
    // Names are exact: the store's own misspellings resolve, corrected or other-case ones do not.
    EXPECT_NE(VoFindBuiltinPicture("ImgBtnProfileCancel_Diabled"), nullptr);
    EXPECT_EQ(VoFindBuiltinPicture("ImgBtnProfileCancel_Disabled"), nullptr);
    EXPECT_NE(VoFindBuiltinPicture("ImgWIFiDirectGO"), nullptr);
    EXPECT_EQ(VoFindBuiltinPicture("ImgWiFiDirectGO"), nullptr);
    EXPECT_EQ(VoFindBuiltinPicture("imgmainformbg"), nullptr);
    // Both an empty name and a null name must give no result.
    EXPECT_EQ(VoFindBuiltinPicture(""), nullptr);
    EXPECT_EQ(VoFindBuiltinPicture(nullptr), nullptr);
}

// The region builder keeps exactly the pixels that differ from (255, 0, 0): the outline of a
// window must come out of the decoder with pure key outside and no near-key fringe.
TEST(BuiltinSkin, WindowBackgroundsDecodeWithACleanTransparentKey) {
    // Window backgrounds; each is JPEG except ImgProgressMsgBox, which the table lists as a
    // bitmap.
    const char* backgrounds[] = {
        "ImgMainFormBG", "ImgLinkInfoFormBG", "ImgProfileFormBG", "ImgSiteSurveyFormBG", "ImgAdvancedFormBG",
        "ImgWiFiDirectSettingForm", "ImgWiFiDirectProfileForm", "ImgWiFiDirectMediaSharingForm",
        "ImgAboutFormBG", "ImgExtendedAPFormBG", "ImgAuthenStatusForm", "ImgProgressMsgBox",
    };
    for (const char* name : backgrounds) {
        SCOPED_TRACE(name);
        const VoBuiltinPicture* p = VoFindBuiltinPicture(name);
        ASSERT_NE(p, nullptr);
        // JPEG backgrounds are decoded once for each of the slow integer, fast integer and float
        // inverse DCTs, so the key is checked under every variant. The bitmap gets a single pass
        // with the dummy method.
        for (int method : testpic::jpegDctMethods(p->kind)) {
            // The method reaches only the JPEG decoder; for the bitmap, decode() picks the reader
            // by kind and ignores it.
            testpic::Picture pic =
                std::string(p->kind) == "jpg"
                    ? testpic::decodeJpeg(std::vector<unsigned char>(p->data, p->data + p->size), method)
                    : decode(*p);
            const int w = pic.width, h = pic.height;
            // Rounded corners are cut away, edges and the inside are solid.
            EXPECT_TRUE(isKey(pic, 0, 0));
            EXPECT_TRUE(isKey(pic, w - 1, 0));
            EXPECT_TRUE(isKey(pic, 0, h - 1));
            EXPECT_TRUE(isKey(pic, w - 1, h - 1));
            // The midpoints of the top and left edges, and the centre, must be window content and
            // not key.
            EXPECT_FALSE(isKey(pic, w / 2, 0));
            EXPECT_FALSE(isKey(pic, 0, h / 2));
            EXPECT_FALSE(isKey(pic, w / 2, h / 2));
            // keyed counts exact key pixels. fringe counts reddish pixels that miss the key, which
            // the region builder would keep as part of the window.
            int fringe = 0, keyed = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const unsigned char* px = pic.at(x, y);
                    // Key pixels are allowed only in a 12 by 12 square at each corner. For a 400
                    // by 162 background, that means x below 12 or from 388 up, and y below 12 or
                    // from 150 up.
                    if (isKey(pic, x, y)) {
                        ++keyed;
                        // The key lies only outside the outline: near a corner.
                        EXPECT_TRUE((x < 12 || x >= w - 12) && (y < 12 || y >= h - 12)) << x << "," << y;
                    } else if (px[0] > 200 && px[1] < 60 && px[2] < 60) {
                        ++fringe;
                    }
                }
            // More than the four corner pixels must be keyed, so the rounded cut covers more than
            // one pixel per corner.
            EXPECT_GT(keyed, 4);
            // A non-key pixel with R above 200 and both G and B below 60 counts as fringe, and
            // none is allowed.
            EXPECT_EQ(fringe, 0);
        }
    }
}

// Checks the six tray states. Each icon must hold a 16 and a 32 image in that order, have
// transparent corners, and differ from the others in its small image.
TEST(BuiltinSkin, TrayIconsCarryBothSizesWithTransparencyAndTellTheStatesApart) {
    const char* states[] = {"ImgTrayIconNoExist", "ImgTrayIconLost", "ImgTrayIconWeak",
                            "ImgTrayIconNormal", "ImgTrayIconGood", "ImgTrayIconWepError"};
    // The small images are kept so that, after the loop, every state can be compared with every
    // other.
    std::vector<std::vector<unsigned char>> small;
    for (const char* name : states) {
        SCOPED_TRACE(name);
        const VoBuiltinPicture* p = VoFindBuiltinPicture(name);
        ASSERT_NE(p, nullptr);
        auto images = testpic::decodeIco(std::vector<unsigned char>(p->data, p->data + p->size));
        // Exactly two images are required, because the checks below index them as small then
        // large.
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[0].width, 16);
        EXPECT_EQ(images[1].width, 32);
        // The corners of the rounded badge are transparent in colour and in the AND mask.
        EXPECT_EQ(images[1].at(0, 0)[3], 0);
        // Pixel (0, 0) is a corner of the 32 by 32 image and (16, 16) is its middle; a true mask
        // bit means transparent.
        EXPECT_TRUE(images[1].maskAt(0, 0));
        EXPECT_FALSE(images[1].maskAt(16, 16));
        // The whole RGBA buffer is compared, alpha included, so two states differing only in
        // transparency still count as distinct.
        small.push_back(images[0].rgba);
    }
    // Six states give 15 pairs, and each pair must differ in at least one byte.
    for (size_t i = 0; i < small.size(); ++i)
        for (size_t j = i + 1; j < small.size(); ++j) EXPECT_NE(small[i], small[j]) << states[i] << " " << states[j];
}

// For each button, its three states must differ from one another by more than compression noise.
TEST(BuiltinSkin, ButtonStatesLookDifferent) {
    // Base names only; the loop appends _Normal, _Down and _Disabled, which must all be store
    // names.
    const char* buttons[] = {"ImgBtnLinkInfo", "ImgBtnProfile", "ImgBtnSiteSurvey", "ImgBtnAdvanced",
                             "ImgBtnAbout", "ImgBtnExtendedAP", "ImgBtnProfileNext", "ImgBtnSiteSurveyRescan"};
    for (const char* base : buttons) {
        SCOPED_TRACE(base);
        std::string b = base;
        // The table lists these entries as JPEG, so decode() takes the libjpeg path with its
        // default DCT.
        auto normal = decode(*VoFindBuiltinPicture((b + "_Normal").c_str()));
        auto down = decode(*VoFindBuiltinPicture((b + "_Down").c_str()));
        auto disabled = decode(*VoFindBuiltinPicture((b + "_Disabled").c_str()));
        // JPEG alpha is always 255 and adds nothing to the difference. A mean above 4.0 over four
        // channels therefore needs the RGB bytes to differ by more than 16 / 3, about 5.33, on
        // average.
        EXPECT_GT(testpic::meanDifference(normal, down), 4.0);
        EXPECT_GT(testpic::meanDifference(normal, disabled), 4.0);
        EXPECT_GT(testpic::meanDifference(down, disabled), 4.0);
    }
}
