// The English language file: exactly the 606 keys of the text table, valid UTF-8 texts that
// fit the table's buffers, and the %-conversions that the program's formatting expects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The text table's keys in table order.
const std::vector<std::string> kKeys = {
    "STR_CORVANE_CONFIG_TITLE", "STR_BtnHintClose", "STR_BtnHintHelp", "STR_BtnHintLinkInfo",
    "STR_BtnHintProfile", "STR_BtnHintSiteSurvey", "STR_BtnHintAdvanced", "STR_BtnHintAbout",
    "STR_BtnHintExtendedAP", "STR_CORVANE_LOST", "STR_CORVANE_NOTEXIST", "STR_CORVANE_WEAK",
    "STR_CORVANE_NORMAL", "STR_CORVANE_GOOD", "STR_CORVANE_WEP_ERROR", "STR_INVAILDRADIOOFF",
    "STR_TURNON_AUTOCONFIG", "STR_UI_LOCKED", "STR_HIDDEN_TEXT", "STR_STELVON_MESSAGE",
    "STR_TRAY_LAUNCH", "STR_TRAY_EXIT", "STR_TRAY_SWITCH_AP_MODE", "STR_TRAY_SWITCH_DIAGNOSTIC_MODE",
    "STR_TRAY_SWITCH_ZEROCONFIG", "STR_TRAY_SWITCH_VOCONFIG", "STR_TRAY_SWITCH_STA_MODE", "STR_TRAY_SWITCH_APCLIENT_MODE",
    "STR_HOST_NETSTART_FAIL", "STR_SWITCH_RADIO_FAIL", "STR_SSID", "STR_TX_RATE",
    "STR_CHANNEL", "STR_IP", "STR_MASK", "STR_WIRELESS_MODE",
    "STR_SIGNAL_STRENGTH", "STR_DECRYPTION", "STR_NODECRYPTION", "STR_BtnHintAdd",
    "STR_BtnHintDelete", "STR_BtnHintEdit", "STR_BtnHintImport", "STR_BtnHintExport",
    "STR_BtnHintActivate", "STR_BtnHintWPS", "STR_BtnHintNext", "STR_BtnHintBack",
    "STR_BtnHintCancel", "STR_PROFILE_LIST", "STR_PROFILE_NAME", "STR_DELCURRENTPROF",
    "STR_IM_EXPORT_NO_PROFILE", "STR_IM_EXPORT_PROFILE_MORE_THAN_ONE", "STR_IM_EXPORT_PROFILE_EXIST", "STR_IM_EXPORT_SAVE_ANOTHER_FILENAME_REQUIRE",
    "STR_PROF", "STR_PROF_DEFAULT", "STR_ADHOC", "STR_ADHOC_NETWORK",
    "STR_INFRA_NETWORK", "STR_INVALIDRTSTHRE", "STR_INVALIDFRAGTHRE", "STR_INPUTPROFILENAME",
    "STR_PROFILENAMELENGTH", "STR_ADHOCINPUTSSID", "STR_DUPLIPROF", "STR_PROF_IDREQUIRED",
    "STR_PROF_IDLIMITED", "STR_DUPLIPROFID", "STR_PROF_IDOVERFLOW", "STR_OPENSYSTEM",
    "STR_SHARED", "STR_WPA", "STR_WPAPSK", "STR_WPA2",
    "STR_WPA2PSK", "STR_8021X", "STR_CCKM", "STR_WAPIPSK",
    "STR_WAPICA", "STR_WPANONE", "STR_NONE", "STR_WEP",
    "STR_TKIP", "STR_AES", "STR_TKIP_MFP", "STR_AES_MFP",
    "STR_SMS4", "STR_WPAPSKKEY", "STR_HEXA", "STR_ASCII",
    "STR_PSK_HEXA", "STR_PSK_ASCII", "STR_WEPKEY", "STR_KEY1",
    "STR_KEY2", "STR_KEY3", "STR_KEY4", "STR_SHOWPASSWORD",
    "STR_KEYFORMAT", "STR_DEFAULTKEY", "STR_MSGPSKKEYINVALID", "STR_MSGWPA2PSKKEYINVALID",
    "STR_MSGWPANONEKEYINVALID", "STR_MSGWAPIPSKKEYINVALID", "STR_MSGHEXWAPIPSKKEYINVALID", "STR_MSGHEXWEPKEYINVALID",
    "STR_MSGASCIIWEPKEYINVALID", "STR_POWER_SAVE_MODE", "STR_CAM", "STR_PSM",
    "STR_RTS_THRESHOLD", "STR_FRAG_THRESHOLD", "STR_AUTO", "STR_100PERCENT",
    "STR_75PERCENT", "STR_50PERCENT", "STR_25PERCENT", "STR_10PERCENT",
    "STR_LOWEST", "STR_PREAMBLE", "STR_LONGPREAMBLE", "STR_SYSCONFIG_NO_CHANN_4_ADHOC",
    "STR_PROF_DIAGNOSTIC", "STR_PROFILE_INFORMATION", "STR_PROFILE_MAX_ITEM", "STR_PROFILENAME_INVALIDINT",
    "STR_PURESPACE_PROFILENAME", "STR_WPAWPA2PSK", "STR_TKIP_AES", "STR_ENABLE_SSO",
    "STR_SSO_ENABLE_PERSISTENT_CONNECTION", "STR_SSO_USE_ID_PASSWORD_IN_WINLOGON", "STR_SSO_USE_ID_PASSWORD_IN_PROFILE", "STR_SSO_PROMPT_ID_PASSWORD_DIALOG",
    "STR_PROF_SSO_ALLOW_MACHINE", "STR_PROF_SSO_LOGON_TYPE", "STR_PROF_SSO_PRE_LOGON", "STR_PROF_SSO_POST_LOGON",
    "STR_PROF_SSO_ENABLE_PRE_LOGON", "STR_SSO_RECOMMEND_MSG", "STR_SSO_NON_EXPORTABLE_PRIVATE_KEY", "STR_8021X_EAP_PEAP",
    "STR_8021X_EAP_TLS_SMART_CARD", "STR_8021X_EAP_TTLS", "STR_8021X_EAP_EAP_FAST", "STR_8021X_EAP_MD5",
    "STR_8021X_EAP_LEAP", "STR_EAP_METHOD", "STR_TUNNEL_AUTHEN", "STR_TUNNEL_AUTHEN_ID",
    "STR_TUNNEL_AUTHEN_PASSWORD", "STR_TUNNEL_AUTHEN_PASSWORD_MODE", "STR_DOMAIN_NAME", "STR_SESSION_RESUMPTION",
    "STR_SOFT_TOKEN", "STR_STAIC_PASSWORD", "STR_EAP_MSCHAP_V2", "STR_EAP_TLS_SMART_CARD",
    "STR_GENERIC_TOKEN_CARD", "STR_CHAP", "STR_MS_CHAP", "STR_MS_CHAP_V2",
    "STR_PAP", "STR_EAP_MD5", "STR_AUTH_ID", "STR_MACHINE_ID",
    "STR_RADIO_WINDOWS_PASSWORD", "STR_RADIO_PROMPT_PASSWORD", "STR_CACHE_USER_INFO", "STR_IDREQUIRED",
    "STR_PWDREQUIRED", "STR_TUNNELIDREQUIRED", "STR_TUNNELPWDREQUIRED", "STR_USE_CLIENT_CERT",
    "STR_USE_SMARTCARD", "STR_ISSUED_TO", "STR_ISSUED_BY", "STR_EXPIRATION_DATE",
    "STR_FRIENDLY_NAME", "STR_ENABLE_SERVER_CERT", "STR_INTERMIDIATE_CERT", "STR_SERVER_NAME",
    "STR_MATCH_SERVER_NAME", "STR_MATCH_DOMAIN_NAME", "STR_CHECKRULE3", "STR_CHECKRULE4",
    "STR_CHECKRULE5", "STR_CHECKRULE6", "STR_CHECKRULE7", "STR_CHECKRULE8",
    "STR_CHECKRULE9", "STR_PROVISION_MODE", "STR_USE_PAC", "STR_PROVISIONING_TUNNEL",
    "STR_IMPORT", "STR_REMOVE", "STR_PAC_LIST_MAX_ITEM", "STR_ERROR_CERT_INVALID_EXPDATE",
    "STR_SERVER_NAME_REQUIRED", "STR_PIN", "STR_PBC", "STR_WPS_ASSOCIATE_IE",
    "STR_WPS_PROBE_IE", "STR_WPS_AUTO_SELECT", "STR_PIN_CODE", "STR_CONFIG_MODE",
    "STR_WPS_RENEW", "STR_START_PIN", "STR_START_PBC", "STR_ENROLLEE",
    "STR_REGISTRAR", "STR_RESCANNING", "STR_INVALID_PIN", "STR_ERROR_PIN",
    "STR_FINISH", "STR_WPS_PROFILE", "STR_BSSID", "STR_WPS_AP_CONFIGURED",
    "STR_NO_WPS_AP", "STR_WPS_REGISTRAR_OPENNONE", "STR_WPS_CONFIG_AP", "STR_WPS_CONFIG_STA",
    "STR_WPS_UPNP_DISCOVERY_DISABLED_VISTA", "STR_WPS_UPNP_DISCOVERY_DISABLED_XP", "STR_WPS_ERROR_UUID_EMPTY", "STR_WPS_STATUS_PIN",
    "STR_WPS_STATUS_PBC", "STR_WPS_STATUS_NOT_USED", "STR_WPS_STATUS_WPS_IDLE", "STR_WPS_STATUS_EAP_REQ_NACK_RECEIVED",
    "STR_WPS_STATUS_SCAN_AP", "STR_WPS_STATUS_START_ASSOC", "STR_WPS_STATUS_LINK_UP", "STR_WPS_STATUS_EAPOL_START_SENT",
    "STR_WPS_STATUS_EAP_RSP_ID_SENT", "STR_WPS_STATUS_EAP_REQ_START_RECEIVED", "STR_WPS_STATUS_EAP_M1_SENT", "STR_WPS_STATUS_EAP_M1_RECEIVED",
    "STR_WPS_STATUS_EAP_M2_RECEIVED", "STR_WPS_STATUS_EAP_M2_SENT", "STR_WPS_STATUS_EAP_M3_SENT", "STR_WPS_STATUS_EAP_M3_RECEIVED",
    "STR_WPS_STATUS_EAP_M4_SENT", "STR_WPS_STATUS_EAP_M4_RECEIVED", "STR_WPS_STATUS_EAP_M5_SENT", "STR_WPS_STATUS_EAP_M5_RECEIVED",
    "STR_WPS_STATUS_EAP_M6_SENT", "STR_WPS_STATUS_EAP_M6_RECEIVED", "STR_WPS_STATUS_EAP_M7_SENT", "STR_WPS_STATUS_EAP_M7_RECEIVED",
    "STR_WPS_STATUS_EAP_M8_SENT", "STR_WPS_STATUS_EAP_M8_RECEIVED", "STR_WPS_STATUS_EAP_M2D_RECEIVED", "STR_WPS_STATUS_EAP_M2D_SENT",
    "STR_WPS_STATUS_EAP_RSP_ACK_SENT", "STR_WPS_STATUS_EAP_RSP_DONE_SENT", "STR_WPS_STATUS_EAP_REQ_DONE_RECEIVED", "STR_WPS_STATUS_GET_PROFILE",
    "STR_WPS_STATUS_INVALID_SSID", "STR_WPS_STATUS_EAP_REQ_WRONG_SMI", "STR_WPS_STATUS_EAP_REQ_WRONG_VENDOR_TYPE", "STR_WPS_STATUS_EAP_FAILED",
    "STR_WPS_STATUS_PBC_TOO_MANY_AP", "STR_WPS_STATUS_PBC_NO_AP", "STR_WPS_STATUS_EAP_FAIL_RECEIVED", "STR_WPS_STATUS_EAP_NONCE_MISMATCH",
    "STR_WPS_STATUS_EAP_INVALID_DATA", "STR_WPS_STATUS_PASSWORD_MISMATCH", "STR_WPS_STATUS_EAP_CONFIGURED", "STR_WPS_STATUS_EAP_M3_NOT_RECEIVED",
    "STR_WPS_STATUS_EAP_M5_NOT_RECEIVED", "STR_WPS_STATUS_EAP_M7_NOT_RECEIVED", "STR_WPS_STATUS_UPNP_DEVICE_NOT_FOUND", "STR_WPS_STATUS_UPNP_DEVICE_FOUND",
    "STR_WPS_STATUS_UPNP_M1_RECEIVED", "STR_WPS_STATUS_UPNP_M2_SENT_OK", "STR_WPS_STATUS_UPNP_M3_RECEIVED", "STR_WPS_STATUS_UPNP_M4_SENT_OK",
    "STR_WPS_STATUS_UPNP_M5_RECEIVED", "STR_WPS_STATUS_UPNP_M6_SENT_OK", "STR_WPS_STATUS_UPNP_M7_RECEIVED", "STR_WPS_STATUS_UPNP_M8_SENT_OK",
    "STR_WPS_STATUS_EXTREG_CONFIG_STA_FAIL", "STR_WPS_STATUS_UPNP_NACK_SENT_OK", "STR_WPS_STATUS_EXTREG_SCAN_ONE_ENROLLEE", "STR_WPS_STATUS_EXTREG_SCAN_ENROLLEE",
    "STR_WPS_STATUS_EXTREG_PBC_TOO_MANY_ENROLLEE", "STR_WPS_STATUS_EXTREG_PBC_NO_ENROLLEE", "STR_WPS2_SECURITY_NOT_ACCEPT", "STR_WPS_STATUS_GET_PROFILE_DISCARD",
    "STR_WPS_WEP_NOT_ACCEPT", "STR_WPS_VERSION", "STR_PROFILE_DETAIL", "STR_WPS_RENEW4",
    "STR_WPS_AP_LIST", "STR_WPS_METHOD", "STR_USER_CERT", "STR_ERROR_LOAD_CER",
    "STR_BROWSE", "STR_ERROR_SETUP_CER", "STR_NO_USER_CERT", "STR_AS_CERT",
    "STR_NO_AS_CERT", "STR_SELECTCERTMODE", "STR_WAPI_CERT", "STR_CERTMANAGENT",
    "STR_CERTIFICATE_INFO", "STR_SERIAL_NUMBER", "STR_ISSUER", "STR_SUBJECT",
    "STR_VALID_PERIOD", "STR_MANUAL", "STR_VERSION_INFO", "STR_SERIAL_NUM",
    "STR_SELECT_USER_CERT", "STR_SELECT_AS_CERT", "STR_MSG_INSTALL_CERT_STA_ERR", "STR_MSG_INSTALL_CERT_AS_ERR",
    "STR_MSG_INSTALL_CERT_AS_ISSUER_SUBJECT", "STR_MSG_INSTALL_CERT_STA_AS_NOT_MATCH", "STR_MSG_INSTALL_CERT_EXIST", "STR_MSG_INSTALL_CERT_MAX_SIZE",
    "STR_MSG_PROFILE_SAVE_NO_CERT", "STR_MSG_INSTALL_CERT_AS_ISSUER_SUBJECT2", "STR_TITLE_PSK", "STR_PSK_KEY_TYPE",
    "STR_PSK_KEY", "STR_MSG_KEY_LENGTH_LESS_64", "STR_MSG_KEY_LENGTH_MULTI_2", "STR_MSG_KEY_LENGTH_LARGER_8",
    "STR_MSG_KEY_LENGTH_NULL", "STR_TITLE_80211R", "STR_MSG_KEY_LENGTH_BETWEEN_8_64", "STR_BtnHintRescan",
    "STR_BtnHintConnect", "STR_BtnHintAddToProfile", "STR_NOSELECTEDITEM", "STR_SORTED_BY_SSID",
    "STR_SORTED_BY_CHANNEL", "STR_SORTED_BY_SIGNAL", "STR_AP_INFORMATION", "STR_SITESUR_SCAN_WAIT",
    "STR_BtnHintVersion", "STR_BtnHintLicense", "STR_EEPROM", "STR_DRIVER",
    "STR_FIRMWARE", "STR_MAC", "STR_DATE", "STR_UTILITY",
    "STR_DLL", "STR_COPYRIGHT", "STR_COPYRIGHTRESERVED", "STR_VERSION",
    "STR_BtnHintWireless", "STR_BtnHintThroughput", "STR_BtnHintStatistic", "STR_LINK_STATUS",
    "STR_AP_STATUS", "STR_EXTRA_INFO", "STR_AUTHENTICATION", "STR_ENCRYPTION",
    "STR_NETWORK_TYPE", "STR_GENERAL_LINK_UP", "STR_GENERAL_LINK_DOWN", "STR_HW_RADIO_OFF",
    "STR_SW_RADIO_OFF", "STR_AUTH_FAIL", "STR_AUTH_FAIL_KEYS", "STR_ASSOC_FAIL",
    "STR_EAP_MIC_FAILURE", "STR_EAP_4WAY_TIMEOUT", "STR_EAP_GROUP_KEY_TIMEOUT", "STR_EAP_SUCCESS",
    "STR_WEPERROR", "STR_TX_POWER", "STR_RADIOOFF", "STR_RADIOON",
    "STR_DRIVER_NOTOK", "STR_AUTOCONFIG_DISABLE", "STR_PROCESSING_CONNECTION", "STR_DISCONNECTED",
    "STR_IBSS", "STR_INFRA", "STR_CENTRAL_CHANNEL", "STR_HT",
    "STR_NA", "STR_SNR0", "STR_SNR1", "STR_TRANSMIT",
    "STR_RECEIVE", "STR_LINK_SPEED", "STR_TX_THROUGHPUT", "STR_RX_THROUGHPUT",
    "STR_LINK_STRENGTH", "STR_STRENGTH1", "STR_STRENGTH2", "STR_STRENGTH3",
    "STR_TX_TRANSMIT", "STR_TXOK", "STR_TXOKRETRY", "STR_TXOKALLRETRY",
    "STR_RX_RECEIVE", "STR_RXOK", "STR_RXCRC", "STR_RXDROP",
    "STR_RXDUPLI", "STR_RESETCOUNTER", "STR_BtnHintWMM", "STR_BtnHintCCX",
    "STR_BtnHntCertCenter", "STR_BtnHintTest", "STR_24GHZ", "STR_5GHZ",
    "STR_24GHZ5GHZ", "STR_ENABLE_TX_BURST", "STR_ENABLE_TCP_WINDOW_SIZE", "STR_FAST_ROAMING",
    "STR_DBM", "STR_SHOW_AUTH_STATUS", "STR_BGPROTECTION", "STR_ENABLE11NMODE",
    "STR_ON", "STR_OFF", "STR_1MBPS", "STR_2MBPS",
    "STR_55MBPS", "STR_11MBPS", "STR_6MBPS", "STR_9MBPS",
    "STR_12MBPS", "STR_18MBPS", "STR_24MBPS", "STR_36MBPS",
    "STR_48MBPS", "STR_54MBPS", "STR_INVALID_DBM", "STR_HT_PHYSICAL_MODE",
    "STR_HT_MODE", "STR_BW", "STR_GI", "STR_STBC",
    "STR_MCS", "STR_MM", "STR_GF", "STR_BW20",
    "STR_LONG", "STR_NOT_AVAIL_GI_STBC_GF", "STR_COUNTRY_REGION", "STR_WMM_SETTINGS_STATUS",
    "STR_WMM", "STR_POWER_SAVE", "STR_DLS", "STR_WMM_ENABLE",
    "STR_POWER_SAVE_ENABLE", "STR_DLS_ENABLE", "STR_AC_BK", "STR_AC_BE",
    "STR_AC_VI", "STR_AC_VO", "STR_MAC_ADDRESS", "STR_TIMEOUT",
    "STR_SECOND", "STR_SETUP", "STR_TEAR_DOWN", "STR_ENABLED",
    "STR_DISABLED", "STR_INVALIDMACADDR", "STR_NOTACCEPTB", "STR_INVALIDTIMEOUT",
    "STR_ENABLE_CCX", "STR_RADIO_MEASURE", "STR_NON_SERVING_CHANNEL_MEASURE", "STR_RF_ROAM_ENABLE",
    "STR_VOICE_RATE", "STR_BUSY_SENSE", "STR_MEASURE_TIME_UNIT", "STR_ENABLE_CAC",
    "STR_CAC_APPLY", "STR_DIAGNOSTIC_CONNECT", "STR_PROFILE_INFOR", "STR_DIAGNOSTIC",
    "STR_SELECT_PROFILE", "STR_DIAGNOSTIC_CAPABILITY", "STR_APPLY", "STR_ADDTS",
    "STR_DELTS", "STR_RESET", "STR_INVALID_MEASURE_TIME", "STR_PLZ_SELECT_PROFILE",
    "STR_PLZ_DIAGNOSTIC_PROFILE", "STR_PLZ_ENABLE_DIAGNOSTIC", "STR_CANCEL", "STR_NO",
    "STR_YES", "STR_OK", "STR_INSTALL_CERT", "STR_CA_STA_CERT",
    "STR_CA_AS_CERT", "STR_INSTALL", "STR_UP", "STR_DOWN",
    "STR_INSTALL_AS", "STR_DELETE", "STR_CERT_DETAIL", "STR_TYPE",
    "STR_VALID_FROM", "STR_VALID_TO", "STR_BtnHintWiFiDirect", "STR_WIFIDIRECT_DISABLE_TEXT",
    "STR_WIFIDIRECT_OFF", "STR_WIFIDIRECT_OFF_MSG", "STR_WIFIDIRECT_ON", "STR_WIFIDIRECT_DEVICEINFO",
    "STR_WIFIDIRECT_MYDEVICEINFO", "STR_WIFIDIRECT_SSID", "STR_WIFIDIRECT_KEY", "STR_WIFIDIRECT_RULE",
    "STR_WIFIDIRECT_DEVICENUM", "STR_WIFIDIRECT_MEMBERNUM", "STR_WIFIDIRECT_CLIENT", "STR_WIFIDIRECT_OWNER",
    "STR_WIFIDIRECT_SETTINGS", "STR_ENTER_DEVICE_NAME", "STR_DEVICE_NAME_LENGTH", "STR_COM_NAME",
    "STR_WIFIDIRECT_SCAN", "STR_WIFIDIRECT_AUTOGO", "STR_WIFIDIRECT_DISABLE_AUTOGO", "STR_WIFIDIRECT_DISCONNECT",
    "STR_WIFIDIRECT_OPEN_PROFILE", "STR_WIFIDIRECT_PROFILE", "STR_WIFIDIRECT_PROVISION", "STR_WIFIDIRECT_CONNECT",
    "STR_WPS_TYPE", "STR_WPS_BTN_HINT", "STR_WPS_TYPE_PIN", "STR_WPS_TYPE_USERPIN",
    "STR_WPS_TYPE_REGPIN", "STR_WPS_TYPE_PBC", "STR_INTENT_INDEX", "STR_MSG_INTENTINDEXINVALID",
    "STR_LINTENING_CHANNEL", "STR_OPERATING_CHANNEL", "STR_PROF_SAVE", "STR_WIFIDIRECTWPSE_PROF_APPLY",
    "STR_WIFIDIRECT_CONNECT_WAIT", "STR_WIFIDIRECT_SECURITY_TYPE", "STR_TRAY_SWITCH_WIFIDIRECT_MODE", "STR_TRAY_WIFIDIRECT_MSG_TITLE",
    "STR_TRAY_WIFIDIRECT_CONNECT_REQ", "STR_BTN_DETAIL", "STR_MSG_NOWPSTYPE", "STR_MSG_ERRCODE_BOTHINTENT15",
    "STR_MSG_ERRCODE_CHANNELDISMATCH", "STR_MSG_ERRCODE_WPSNACK", "STR_MSG_ERRCODE_CANTFIND", "STR_MSG_ERRCODE_NOCONFIGMETHOD",
    "STR_MSG_ERRCODE_ERRCODE_REACHLIMIT", "STR_MSG_ERRCODE_ERRCODE_REJECTBYUSER", "STR_MSG_ERRCODE_CHANNELCONFLICT", "STR_MSG_WARNING_CONFIG_GO",
    "STR_WIFIDIRECT_MEDIA_SHARING", "STR_WIFIDIRECT_SHARING_FOLDER", "STR_WIFIDIRECT_SELECT_SHARING_FOLDER", "STR_MEDIASHARING_START",
    "STR_MEDIASHARING_STOP", "STR_SERVICE_STATUS", "STR_SERVICE_STOP", "STR_SERVICE_START",
    "STR_WIFIDIRECT_SERVER_FRIENDLY_NAME_REQUIRED", "STR_BtnHintExtAPConfig", "STR_BtnHintExtAPMacTable", "STR_EXTAP_DEFAULTVALUE",
    "STR_CLIENT_NUM", "STR_KEY_MATERIAL", "STR_EXTAP_INVALID_MAXCLIENT", "STR_EXTAP_APPLY",
    "STR_PEAP_ONE_TIME", "STR_EAP_FAST_ONE_TIME", "STR_PEAP_DESCRIPTION", "STR_EAP_FAST_DESCRIPTION",
    "STR_TUNNEL_IDENTITY", "STR_TUNNEL_PASSWORD", "STR_ENTER_NEW_PASSWORD", "STR_ENTER_NEW_PASSWORD_DESCRIPTION",
    "STR_IDENTITY", "STR_PASSWORD", "STR_INPUT_IDENTITY", "STR_INPUT_PASSWORD",
    "STR_CARD_NAME", "STR_MESSAGE", "STR_INVALID_IDPW", "STR_LEAP_TIMEOUT",
    "STR_EAP_FAST_TIMEOUT", "STR_PEAP_TIMEOUT", "STR_TLS_TIMEOUT", "STR_TTLS_TIMEOUT",
    "STR_MD5_TIMEOUT", "STR_NADIREL", "STR_DEVICE_DESCRIPTION", "STR_HARDWARE_ID",
    "STR_LOCATION_INFO", "STR_MANUFACTORY",
};

// Data files are found under VO_SOURCE_DIR when that variable is set, otherwise under the current
// directory; every path below is this result followed by "/" and a path relative to the source
// tree.
std::string sourceDir() {
    const char* d = std::getenv("VO_SOURCE_DIR");
    return d ? d : ".";
}

// Reads the whole file as raw bytes, so carriage returns and any byte-order mark reach the checks
// unchanged. A file that cannot be opened inserts nothing, and the result is then an empty string,
// which MatchesTheClientKeyTableWhenPresent takes to mean the file is not there.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Strips spaces, tabs and carriage returns from both ends; the carriage return matters because
// getline leaves it on lines that end in CR LF. An all-blank string becomes empty: the first erase
// clears it, and find_last_not_of then gives npos, whose +1 wraps to 0. Example: " a b\r" gives "a
// b".
std::string trim(std::string t) {
    t.erase(0, t.find_first_not_of(" \t\r"));
    t.erase(t.find_last_not_of(" \t\r") + 1);
    return t;
}

// Section [Strings] as the profile reader sees it: key order, values without enclosing quotes.
struct LangFile {
    // Every key of [Strings] as read, repeats included, so the tests can compare the file's order
    // with the table and detect a key written twice.
    std::vector<std::string> order;
    // Key to text; emplace keeps the first text when a key repeats, so a later duplicate never
    // replaces the earlier value.
    std::map<std::string, std::string> values;
    // The name of each section met in the file, including sections other than [Strings], whose
    // lines are otherwise ignored.
    std::set<std::string> sections;
};

// Parses the text line by line, keeping only key=value lines that follow a [Strings] header; lines
// before any header, or in other sections, are skipped.
LangFile readLang(const std::string& text) {
    LangFile f;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        line = trim(line);
        // Blank lines and lines starting with ';' are skipped after trimming, so an indented
        // comment is still a comment.
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // The name runs from after '[' up to the first ']'; "[Strings]" has ']' at 8, so
            // substr(1, 7) gives "Strings". With no ']' at all, npos - 1 still leaves the count
            // huge, and the rest of the line is taken.
            section = line.substr(1, line.find(']') - 1);
            f.sections.insert(section);
            continue;
        }
        // Keys outside [Strings] are not recorded at all, so they take no part in the order or
        // value checks.
        if (section != "Strings") continue;
        auto eq = line.find('=');
        // A line in [Strings] without '=' is dropped rather than taken as a key with an empty
        // text.
        if (eq == std::string::npos) continue;
        // Both sides are trimmed separately, so "KEY = text" yields "KEY" and "text"; only the
        // first '=' splits, and later ones stay in the value.
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        // Quotes are removed only when the value, after trimming, starts and ends with one and has
        // at least two characters. Trimming happens first, so blanks inside the quotes survive:
        // "\"PIN - \"" becomes "PIN - ".
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The key goes into order before emplace, so a duplicate still appears twice there even
        // though values keeps only one text.
        f.order.push_back(key);
        f.values.emplace(key, value);
    }
    return f;
}

// Walks the bytes, and from each lead byte derives how many continuation bytes must follow:
// 0xxxxxxx needs 0, 110xxxxx needs 1, 1110xxxx needs 2 and 11110xxx needs 3. Any other lead, such
// as a stray 10xxxxxx byte, gives -1 and rejects the text.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // For n > 0 the last continuation byte must lie inside the string: with a size of 3, a
        // two-byte lead at i = 2 gives 3 >= 3 and is rejected as truncated. For n == 0 the bound
        // becomes size + 1, which the loop condition already keeps i below.
        if (n < 0 || i + n >= s.size() + (n == 0)) return false;
        for (int k = 1; k <= n; ++k)
            if (((unsigned char)s[i + k] >> 6) != 2) return false;
        // Moves past the lead byte and all of its continuation bytes at once.
        i += n + 1;
    }
    return true;
}

// The conversions of a text in order ("%s", "%d", "%sn" counted as "%s" followed by n).
std::vector<std::string> conversions(const std::string& text) {
    // Matches one printf-style conversion: '%', optional flags, width and precision, then a letter
    // or '%'. Built once because it is static. Only one letter is taken, so "%sn" yields "%s" and
    // leaves the n as plain text; "%d of %s%%" yields "%d", "%s", "%%".
    static const std::regex conv("%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conv); it != std::sregex_iterator(); ++it)
        if (it->str() != "%%") out.push_back(it->str());
    return out;
}

// The language file is read and parsed once, on first use, and that one copy is shared by every
// test in this file; a missing file parses to an empty LangFile.
const LangFile& usa() {
    static const LangFile f = readLang(readAll(sourceDir() + "/data/Languages/Lang_USA.ini"));
    return f;
}

}  // namespace

TEST(LangUsa, HoldsExactlyTheTableKeysInTableOrder) {
    const LangFile& f = usa();
    // Pins the table's own length, so a key added to or dropped from kKeys without updating the
    // count fails here before the file is compared.
    ASSERT_EQ(kKeys.size(), 606u);
    EXPECT_TRUE(f.sections.count("Strings"));
    // Vector equality checks the file's keys in count, spelling and order together, so an extra
    // key, a missing key or a swapped pair all fail.
    EXPECT_EQ(f.order, kKeys);
    std::set<std::string> unique(f.order.begin(), f.order.end());
    // This catches a key repeated both in the file and in kKeys, a case the order comparison above
    // would accept.
    EXPECT_EQ(unique.size(), f.order.size()) << "a key is listed twice";
    // values.at throws for a key the file lacks, and gtest then reports the test as failed. Every
    // text must be non-empty, except the one key exempted here.
    for (const std::string& k : kKeys) EXPECT_FALSE(f.values.at(k).empty() && k != "STR_WIFIDIRECT_OPEN_PROFILE") << k;
}

// The client's own key table (client/resources) must name the same keys in the same order.
TEST(LangUsa, MatchesTheClientKeyTableWhenPresent) {
    // An empty read, whether the file is absent or empty, skips the test rather than failing it.
    std::string inc = readAll(sourceDir() + "/client/resources/UistrKeys.inc");
    if (inc.empty()) GTEST_SKIP() << "client/resources/UistrKeys.inc is not there";
    std::vector<std::string> keys;
    // Captures the STR_ name that opens each VO_UISTR( row, in file order; blanks around the name
    // and before the comma are allowed.
    static const std::regex row("VO_UISTR\\(\\s*(STR_[A-Za-z0-9_]+)\\s*,");
    for (auto it = std::sregex_iterator(inc.begin(), inc.end(), row); it != std::sregex_iterator(); ++it)
        keys.push_back((*it)[1].str());
    // The include file must name the same keys as kKeys, in the same order.
    EXPECT_EQ(keys, kKeys);
}

TEST(LangUsa, TextsAreUtf8AndFitTheTableBuffers) {
    std::string raw = readAll(sourceDir() + "/data/Languages/Lang_USA.ini");
    // Checks the raw bytes of the file, comments and other sections included, not only the parsed
    // texts.
    EXPECT_TRUE(validUtf8(raw));
    // The file must not begin with the three-byte UTF-8 byte-order mark.
    EXPECT_FALSE(raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) << "no byte-order mark";
    for (auto& [key, value] : usa().values) {
        // Measured after quotes are stripped, so the bound applies to the text as the program gets
        // it.
        EXPECT_LT(value.size(), 512u) << key;  // the table's 512-byte buffers, with terminator
        EXPECT_EQ(value.find('\n'), std::string::npos) << key;
    }
}

TEST(LangUsa, FormattedTextsCarryExactlyTheConversionsTheProgramFillsIn) {
    // Texts whose placeholders the program replaces; every other text carries none.
    const std::map<std::string, std::vector<std::string>> formatted = {
        {"STR_PAC_LIST_MAX_ITEM", {"%s"}},           // the list limit
        {"STR_WIFIDIRECT_ON", {"%s"}},               // line breaks
        {"STR_WIFIDIRECT_OFF", {"%s"}},
        {"STR_WIFIDIRECT_DISABLE_TEXT", {"%s"}},
        {"STR_WIFIDIRECT_DEVICENUM", {"%d"}},        // number of devices
        {"STR_WIFIDIRECT_MEMBERNUM", {"%d"}},        // number of group members
        {"STR_MSG_WARNING_CONFIG_GO", {"%s"}},       // peer name
        {"STR_MSG_ERRCODE_CHANNELDISMATCH", {"%s"}}, // channel
        {"STR_MSG_ERRCODE_NOCONFIGMETHOD", {"%s"}},  // WPS method
        {"STR_TRAY_WIFIDIRECT_CONNECT_REQ", {"%s", "%s"}},  // device name, then "%sn" line break
    };
    // Iterates over kKeys rather than the parsed map, so every table key is checked; SCOPED_TRACE
    // labels each failure with its key.
    for (const std::string& key : kKeys) {
        SCOPED_TRACE(key);
        const std::string& text = usa().values.at(key);
        auto it = formatted.find(key);
        // A key absent from the formatted map must carry no conversion at all; a key present must
        // carry exactly the listed ones, in the listed order.
        EXPECT_EQ(conversions(text), it == formatted.end() ? std::vector<std::string>{} : it->second);
    }
    // The balloon text: "%sn" is the line break and the device name's "%s" is not followed by n.
    const std::string& req = usa().values.at("STR_TRAY_WIFIDIRECT_CONNECT_REQ");
    // The "%sn" sequence must be present; this also guarantees the find("%s") below is not npos.
    EXPECT_NE(req.find("%sn"), std::string::npos);
    // Makes sure the character two places after the first "%s" exists before it is read on the
    // next line.
    ASSERT_LT(req.find("%s") + 2, req.size());
    // The first "%s" must not be followed by 'n', so the first conversion is the device name and
    // the "%sn" break comes after it.
    EXPECT_NE(req[req.find("%s") + 2], 'n');
    // The request's page opens by itself: the balloon says to answer there, naming the window
    // by its caption, and sends the user to open nothing.
    EXPECT_NE(req.find(usa().values.at("STR_WIFIDIRECT_SETTINGS")), std::string::npos) << req;
    // The balloon must not contain the word "Open " anywhere in its text.
    EXPECT_EQ(req.find("Open "), std::string::npos) << req;
}

TEST(LangUsa, KeepsTheBuiltInDefaultsMeanings) {
    // These texts must equal the program's built-in defaults exactly, so a file edit cannot change
    // what these labels mean.
    const auto& v = usa().values;
    EXPECT_EQ(v.at("STR_WIFIDIRECT_SCAN"), "Scan");
    EXPECT_EQ(v.at("STR_WIFIDIRECT_AUTOGO"), "Enable autonomous GO");
    EXPECT_EQ(v.at("STR_WIFIDIRECT_DISABLE_AUTOGO"), "Disable autonomous GO");
    EXPECT_EQ(v.at("STR_WIFIDIRECT_DISCONNECT"), "Disconnect");
    // The trailing blank survives only if the file wraps this text in quotes, because readLang
    // trims unquoted values.
    EXPECT_EQ(v.at("STR_WIFIDIRECT_OPEN_PROFILE"), "Manage Profile ");
    EXPECT_EQ(v.at("STR_WIFIDIRECT_MEDIA_SHARING"), "Media Sharing");
    // The sharing-folder label is expected to read the same as the media-sharing label.
    EXPECT_EQ(v.at("STR_WIFIDIRECT_SHARING_FOLDER"), "Media Sharing");
    // The blank that ends a WPS status prefix survives the reader's trimming through quotes.
    EXPECT_EQ(v.at("STR_WPS_STATUS_PIN"), "PIN - ");
}

// The key page offers the format list for WAPI keys only; its rows and the WAPI key messages
// state the one rule the page checks: a passphrase of 8 to 64 characters, or an even number
// of 8 to 64 hexadecimal digits.
TEST(LangUsa, WapiKeyTextsStateOneRule) {
    // Each of the four texts must state the range as "8 to 64" and must not mention 63 anywhere.
    const auto& v = usa().values;
    for (const char* key : {"STR_PSK_HEXA", "STR_PSK_ASCII", "STR_MSGWAPIPSKKEYINVALID", "STR_MSGHEXWAPIPSKKEYINVALID"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(v.at(key).find("8 to 64"), std::string::npos);
        EXPECT_EQ(v.at(key).find("63"), std::string::npos);
    }
    // The hexadecimal row and the hexadecimal key message must also say that the digit count is
    // even.
    for (const char* key : {"STR_PSK_HEXA", "STR_MSGHEXWAPIPSKKEYINVALID"})
        EXPECT_NE(v.at(key).find("even"), std::string::npos) << key;
}
