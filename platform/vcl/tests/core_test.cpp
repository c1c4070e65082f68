// Strings, conversions, lists, ini files, components and the property syntax.
#include <unistd.h>

#include <fstream>

#include "fixture.h"

namespace {

TEST(Core, IntegerConversions) {
  struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"42", true, 42},     {" -7", true, -7},       {"0x1F", true, 31},   {"$ff", true, 255},
      {"$FFFFFFFF", true, -1}, {"2147483647", true, 2147483647}, {"2147483648", false, 0},
      {"", false, 0},       {"12a", false, 0},       {"1 ", false, 0},     {"-", false, 0},
  };
  for (auto& c : cases) {
    int v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99) << c.text;
  }
  try {
    StrToInt("abc");
    FAIL();
  } catch (EConvertError& e) {
    EXPECT_EQ(e.Message, "'abc' is not a valid integer value");
  }
}

TEST(Core, StringFunctions) {
  EXPECT_EQ(Format("%s-%03d", "a", 7), "a-007");
  EXPECT_EQ(Format("%s", std::string(600, 'x').c_str()).size(), 600u);
  EXPECT_EQ(Trim("  a b \t"), "a b");
  EXPECT_EQ(UpperCase("abC1"), "ABC1");
  EXPECT_EQ(CompareText("abc", "ABD"), -1);
  EXPECT_TRUE(AnsiSameText("Stelvon", "STELVON"));
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", TReplaceFlags{rfReplaceAll, rfIgnoreCase}), "a-b-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", TReplaceFlags{}), "aXb-c");
  EXPECT_EQ(ExtractFilePath("C:\\dir\\Stelvon.exe"), "C:\\dir\\");
  EXPECT_EQ(ExtractFilePath("/opt/app/Stelvon.exe"), "/opt/app/");
  EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
  EXPECT_EQ(ChangeFileExt("/x/Stelvon.exe", ".ini"), "/x/Stelvon.ini");
  EXPECT_EQ(Pos("b", "abc"), 2);
  EXPECT_EQ(SubString("abcdef", 2, 3), "bcd");
}

TEST(Core, StringListsAndLists) {
  TStringList l;
  l.Sorted = true;
  l.Add("b");
  l.Add("A");
  l.Add("b");  // ignored duplicate
  EXPECT_EQ(l.Count, 2);
  EXPECT_EQ(l.Strings[0], "A");
  EXPECT_EQ(l.IndexOf("B"), 1);
  l.Sorted = false;
  l.CommaText = "x,\"y z\",w";
  EXPECT_EQ(l.Count, 3);
  EXPECT_EQ(l[1], "y z");
  l.Values["key"] = "v";
  EXPECT_EQ(l.Values["KEY"], "v");
  EXPECT_THROW((void)(String)l.Strings[10], EStringListError);
  TList p;
  int a = 1, b = 2;
  p.Add(&a);
  p.Insert(0, &b);
  EXPECT_EQ(p.Items[0], &b);
  EXPECT_EQ(p.Count, 2);
  EXPECT_THROW(p.Delete(5), EListError);
}

TEST(Core, IniFileReadsAndWrites) {
  std::string path = "/tmp/vcl_ini_" + std::to_string(getpid()) + ".ini";
  {
    std::ofstream f(path);
    f << "[Settings]\nDebugMode=3\nHex=0x10\nBad=zz\nLong=" << std::string(3000, 'x')
      << "\n[Transparency_Color_Key]\nRed=255\n";
  }
  TIniFile ini(path);
  // Texts or Strings alike; a value is cut to 2047 bytes; a null text fails as a String of it.
  EXPECT_EQ(ini.ReadString(String("Settings"), String("Long"), String("")), std::string(2047, 'x'));
  EXPECT_EQ(ini.ReadString("Settings", "Long", ""), std::string(2047, 'x'));
  const char* none = nullptr;
  EXPECT_THROW(ini.ReadString(none, "Long", ""), std::logic_error);
  EXPECT_EQ(ini.ReadInteger("settings", "debugmode", 0), 3);
  EXPECT_EQ(ini.ReadInteger("Settings", "Hex", 0), 16);
  EXPECT_EQ(ini.ReadInteger("Settings", "Bad", 5), 5);
  EXPECT_EQ(ini.ReadInteger("Settings", "Missing", 9), 9);
  EXPECT_TRUE(ini.ReadBool("Settings", "DebugMode", false));
  ini.WriteString("WANcomboBox", "HWIDForWAN", "PCI\\VEN_1");
  EXPECT_EQ(ini.ReadString("WANcomboBox", "HWIDForWAN", ""), "PCI\\VEN_1");
  EXPECT_EQ(ini.ReadInteger("Transparency_Color_Key", "Red", 0), 255);  // other lines kept
  EXPECT_TRUE(ini.ValueExists("Settings", "Hex"));
  unlink(path.c_str());
}

class Components : public VclFixture {};

TEST_F(Components, OwnershipIsDistinctFromParentage) {
  TForm* form = new TForm(nullptr);
  TPanel* panel = new TPanel(form);
  panel->Parent = form;
  TLabel* label = new TLabel(form);
  label->Name = "lblSSID";
  label->Parent = panel;
  EXPECT_EQ(label->Parent->Parent, form);
  EXPECT_EQ(form->ComponentCount, 2);  // owner: the form holds both
  EXPECT_EQ(panel->ControlCount, 1);   // parent: the panel shows the label
  EXPECT_EQ(panel->ComponentCount, 0);
  EXPECT_EQ(form->FindComponent("LBLSSID"), label);
  label->Caption = "x";
  label->Caption += "y";
  EXPECT_EQ(label->Caption, "xy");
  EXPECT_GT(label->Width, 0);  // automatic size follows the text
  label->Font->Color = (TColor)0x00332211;  // 0x00BBGGRR
  EXPECT_EQ(label->Font->Color, 0x00332211);
  form->Left += 10;
  EXPECT_EQ(form->Left, 10);
  // c_str() keeps the text until that property is read again, whatever other properties do
  // (properties take no room and may share one address: Caption and Text here).
  const char* caption = label->Caption.c_str();
  const char* name = label->Name.c_str();
  label->Caption = "changed";
  label->Hint = label->Caption;
  EXPECT_STREQ(label->Text.c_str(), "changed");
  EXPECT_STREQ(label->Hint.c_str(), "changed");
  EXPECT_STREQ(panel->Caption.c_str(), "");
  EXPECT_STREQ(caption, "xy");
  EXPECT_STREQ(name, "lblSSID");
  EXPECT_STREQ(label->Caption.c_str(), "changed");
  delete panel;  // takes its child along and leaves the owner's list
  EXPECT_EQ(form->ComponentCount, 0);
  form->Free();
}

// Names are found ignoring case, among few components and among many alike (the owner keeps
// them by name once there are many); renames, frees and moves between owners are followed.
TEST_F(Components, FindComponentFollowsNamesAndOwners) {
  for (int count : {3, 40}) {
    SCOPED_TRACE(count);
    TComponent* owner = new TComponent(nullptr);
    TComponent* other = new TComponent(nullptr);
    std::vector<TComponent*> kids;
    for (int i = 0; i < count; ++i) {
      kids.push_back(new TComponent(owner));
      kids.back()->Name = "lblItem" + IntToStr(i);
    }
    TComponent* unnamed = new TComponent(owner);
    EXPECT_EQ(owner->FindComponent("LBLITEM2"), kids[2]);
    EXPECT_EQ(owner->FindComponent("lblitem" + IntToStr(count - 1)), kids.back());
    EXPECT_EQ(owner->FindComponent("lblItem"), nullptr);
    EXPECT_EQ(owner->FindComponent(""), nullptr);  // the unnamed one is not found by ""
    EXPECT_THROW(kids[0]->Name = "LblItem1", EComponentError);
    EXPECT_EQ(kids[0]->Name, "lblItem0");

    kids[1]->Name = "btnOK";  // renamed: found by the new name only
    EXPECT_EQ(owner->FindComponent("lblItem1"), nullptr);
    EXPECT_EQ(owner->FindComponent("BTNok"), kids[1]);
    kids[1]->Name = "BtnOk";  // only the case changes
    EXPECT_EQ(owner->FindComponent("btnok"), kids[1]);
    unnamed->Name = "lblItem1";
    EXPECT_EQ(owner->FindComponent("lblItem1"), unnamed);

    delete kids[2];  // freed: no longer found
    EXPECT_EQ(owner->FindComponent("lblItem2"), nullptr);

    // A component moved in from another owner may bring a name that is here already: the
    // first in the owner's order is found, then the other once the first has gone.
    TComponent* stranger = new TComponent(other);
    stranger->Name = "lblItem0";
    owner->InsertComponent(stranger);
    EXPECT_EQ(other->FindComponent("lblItem0"), nullptr);
    EXPECT_EQ(owner->FindComponent("lblItem0"), kids[0]);
    owner->RemoveComponent(kids[0]);
    EXPECT_EQ(owner->FindComponent("lblItem0"), stranger);
    other->InsertComponent(kids[0]);
    EXPECT_EQ(other->FindComponent("LBLITEM0"), kids[0]);
    delete owner;
    delete other;
  }
}

// Names that differ in more than the case of letters are different names, even where only
// one bit tells them apart ('@' and '`', '[' and '{'); a name given, taken back and given
// again many times is found by its latest name only.
TEST_F(Components, NamesAreKeptApartThroughManyRenames) {
  for (int count : {3, 40}) {
    SCOPED_TRACE(count);
    TComponent* owner = new TComponent(nullptr);
    std::vector<TComponent*> kids;
    for (int i = 0; i < count; ++i) kids.push_back(new TComponent(owner));
    kids[0]->Name = "item@";
    kids[1]->Name = "item`";  // no clash
    kids[2]->Name = "ITEM[";
    EXPECT_EQ(owner->FindComponent("ITEM@"), kids[0]);
    EXPECT_EQ(owner->FindComponent("item`"), kids[1]);
    EXPECT_EQ(owner->FindComponent("item{"), nullptr);
    EXPECT_EQ(owner->FindComponent("item["), kids[2]);
    EXPECT_THROW(kids[1]->Name = "Item@", EComponentError);
    // Longer names, compared a word at a time: case anywhere, and only case, is ignored;
    // bytes beyond ASCII are compared as they are.
    kids[0]->Name = "lblConnectionStatus";
    kids[1]->Name = "lblConnectionStatu@";
    kids[2]->Name = "lbl\xC3\x89tat";
    EXPECT_EQ(owner->FindComponent("LBLCONNECTIONSTATUS"), kids[0]);
    EXPECT_EQ(owner->FindComponent("lblconnectionstatu`"), nullptr);
    EXPECT_EQ(owner->FindComponent("lblConnectionStatu@"), kids[1]);
    EXPECT_EQ(owner->FindComponent("LBL\xC3\x89TAT"), kids[2]);
    EXPECT_EQ(owner->FindComponent("lbl\xC3\xA9tat"), nullptr);
    EXPECT_EQ(owner->FindComponent("lblConnectionStatusX"), nullptr);
    const char* none = nullptr;  // fails as a String made of it does, and changes nothing
    EXPECT_THROW(kids[0]->SetName(none), std::logic_error);
    EXPECT_THROW(owner->FindComponent(none), std::logic_error);
    EXPECT_EQ(kids[0]->GetName(), "lblConnectionStatus");
    for (int round = 0; round < 50; ++round)
      for (int i = 0; i < count; ++i) kids[(size_t)i]->Name = "c" + IntToStr(round) + "_" + IntToStr(i);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(owner->FindComponent("C49_" + IntToStr(i)), kids[(size_t)i]);
      EXPECT_EQ(owner->FindComponent("c48_" + IntToStr(i)), nullptr);
    }
    EXPECT_EQ(owner->FindComponent("item@"), nullptr);
    delete owner;
  }
}

}  // namespace
