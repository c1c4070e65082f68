// The adapter chooser: the index the main window takes after each way of closing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "NadirelForm.h"
#include "vcl.h"
#include "vcl_test.h"

namespace {

// An adapter list of n entries: "Adapter i" with its own ID, location and maker.
struct List {
  explicit List(int n) : bytes(ADAPTER_LIST_BYTES(n), 0) {
    std::memcpy(bytes.data(), &n, 4);
    for (int i = 0; i < n; ++i) {
      auto* a = reinterpret_cast<ADAPTER_INFO*>(bytes.data() + ADAPTER_LIST_BYTES(i));
      std::snprintf(a->chDescription, sizeof(a->chDescription), "Adapter %d", i);
      std::snprintf(a->chHardwareID, sizeof(a->chHardwareID), "USB\\VID_%04d", i);
      std::snprintf(a->chLocation, sizeof(a->chLocation), "Port %d", i);
      std::snprintf(a->chManufacturer, sizeof(a->chManufacturer), "Maker %d", i);
    }
  }
  ADAPTER_LIST* get() { return reinterpret_cast<ADAPTER_LIST*>(bytes.data()); }
  std::vector<uint8_t> bytes;
};

class NadirelTest : public ::testing::Test {
 protected:
  void SetUp() override { Application->CreateForm(FormNadirel); }
  void TearDown() override {
    VclTest::Reset();
    FormNadirel = nullptr;
  }
  // Shows the chooser with list and answers it with act; returns the index taken.
  int Choose(List& list, std::function<void(TFormNadirel*)> act) {
    FormNadirel->m_pAdapterList = list.get();
    VclTest::OnModal("TFormNadirel", [act](TForm* f) { act(static_cast<TFormNadirel*>(f)); });
    FormNadirel->ShowModal();
    return FormNadirel->m_nSelectedIndex;
  }
};

}  // namespace

TEST_F(NadirelTest, IndexAfterEachWayOfClosing) {
  List two(2);
  EXPECT_EQ(Choose(two, [](TFormNadirel* n) { VclInput::CloseButton(n); }), 0);

  EXPECT_EQ(Choose(two, [](TFormNadirel* n) {
              n->cbBoxFriendlyName->UserSelect(1);
              EXPECT_EQ(n->editDeviceDescription->Text, "Adapter 1");
              EXPECT_EQ(n->editHardwareID->Text, "USB\\VID_0001");
              EXPECT_EQ(n->editLocationInfo->Text, "Port 1");
              EXPECT_EQ(n->editManufactory->Text, "Maker 1");
              VclInput::CloseButton(n);
            }),
            1);

  EXPECT_EQ(Choose(two, [](TFormNadirel* n) {
              n->cbBoxFriendlyName->UserSelect(1);
              VclInput::Click(n->BtnOK);
            }),
            1);
  EXPECT_EQ(FormNadirel->ModalResult, mrOk);
}

TEST_F(NadirelTest, EveryShowingStartsFromItsList) {
  List three(3);
  EXPECT_EQ(Choose(three, [](TFormNadirel* n) {
              n->cbBoxFriendlyName->UserSelect(2);
              VclInput::CloseButton(n);
            }),
            2);
  // The device went away: a shorter list, closed without a change, gives an index below
  // its count.
  List two(2);
  EXPECT_EQ(Choose(two, [](TFormNadirel* n) {
              EXPECT_EQ(n->cbBoxFriendlyName->Items->Count, 2);
              EXPECT_EQ(n->cbBoxFriendlyName->ItemIndex, 0);
              EXPECT_EQ(n->cbBoxFriendlyName->Text, "Adapter 0");
              EXPECT_EQ(n->editDeviceDescription->Text, "Adapter 0");
              VclInput::CloseButton(n);
            }),
            0);
}

TEST_F(NadirelTest, UnterminatedTextsStayInTheirFields) {
  List two(2);
  auto* a = reinterpret_cast<ADAPTER_INFO*>(two.bytes.data() + 4);
  std::memset(a->chDescription, 'D', sizeof(a->chDescription));
  std::memset(a->chHardwareID, 'H', sizeof(a->chHardwareID));
  Choose(two, [](TFormNadirel* n) {
    EXPECT_EQ(n->editDeviceDescription->Text, std::string(64, 'D'));
    EXPECT_EQ(n->editHardwareID->Text, std::string(64, 'H'));
    VclInput::CloseButton(n);
  });
}

TEST_F(NadirelTest, NoListShowsNothing) {
  FormNadirel->m_pAdapterList = nullptr;
  VclTest::OnModal("TFormNadirel", [](TForm* f) {
    EXPECT_EQ(static_cast<TFormNadirel*>(f)->cbBoxFriendlyName->Items->Count, 0);
    VclInput::CloseButton(f);
  });
  FormNadirel->ShowModal();
  EXPECT_EQ(FormNadirel->m_nSelectedIndex, 0);
}

// Each caption shows whole when the window shows: it ends before the fields of its row and
// starts inside the window, also when the language's texts are long (the fields then move
// right).
TEST_F(NadirelTest, CaptionsShowWholeBeforeTheirFields) {
  const std::vector<std::vector<std::string>> languages = {
      {"Friendly name", "Device description", "Hardware ID", "Location information", "Manufacturer"},
      {"Anzeigename des Geräts", "Gerätebeschreibung", "Hardware-Kennung", "Informationen zum Anschluss", "Hersteller"},
  };
  for (const auto& texts : languages) {
    SCOPED_TRACE(texts[0]);
    TFormNadirel* n = FormNadirel;
    TLabel* labels[] = {n->lblFriendlyNameText, n->lblDeviceDescriptionText, n->lblHardwareIDText,
                        n->lblLocationInfoText, n->lblManufactoryText};
    TWinControl* fields[] = {n->cbBoxFriendlyName, n->editDeviceDescription, n->editHardwareID, n->editLocationInfo,
                             n->editManufactory};
    for (size_t i = 0; i < 5; ++i) labels[i]->SetText(texts[i]);
    n->FormCreate(n);
    n->FormShow(n);
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(texts[i]);
      EXPECT_GE(labels[i]->Left, 0);
      EXPECT_LT(labels[i]->Left + labels[i]->Width, fields[i]->Left);
      EXPECT_GT(labels[i]->Width, 0);
      EXPECT_EQ(fields[i]->Left + fields[i]->Width, 369);  // the fields keep their right edge
    }
  }
}
