// The file dialogs' filters: a pattern as the initial name (or typed into the name box and
// confirmed) filters the listing, as on the platform, instead of naming a file.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <unistd.h>

#include "../src/QtViewInternal.h"
#include "VoQtViewQt.h"
#include "vcl.h"
#include "vcl_test.h"
#include "SpinUntil.h"

namespace fs = std::filesystem;

namespace {

// A real file dialog lists its folder on a thread of its own: it gets longer waits.
constexpr int kDialogMs = 10000;

TEST(FileDialogFilters, PlanFollowsThePlatformsRules) {
  using voqt::PlanFileDialog;
  const struct {
    const char* filter;
    int index;
    const char* name;
    QStringList filters;
    int selected;
    const char* box;
  } cases[] = {
      // The profile import: a pattern as the initial name lists the .prof files.
      {"PROF|.prof", 1, "*.prof", {"*.prof", "PROF (.prof)"}, 0, ""},
      {"Certificates (*.cer)|*.cer;*.crt|All (*.*)|*.*", 2, "", {"Certificates (*.cer *.crt)", "All (*.*)"}, 1, ""},
      {"PAC|*.pac", 1, "server.pac", {"PAC (*.pac)"}, 0, "server.pac"},
      {"PAC|*.pac", 7, "", {"PAC (*.pac)"}, -1, ""},
      {"", 1, "a?.txt", {"a?.txt"}, 0, ""},
      // A folder before the pattern: only the last part filters.
      {"PROF|.prof", 1, "/tmp/*.prof", {"*.prof", "PROF (.prof)"}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.name);
    const voqt::FileDialogStart s = PlanFileDialog(c.filter, c.index, c.name);
    EXPECT_EQ(s.filters, c.filters);
    EXPECT_EQ(s.selected, c.selected);
    EXPECT_EQ(s.name.toStdString(), c.box);
  }
  EXPECT_TRUE(voqt::IsWildcardName("*.prof"));
  EXPECT_TRUE(voqt::IsWildcardName("prof?"));
  EXPECT_FALSE(voqt::IsWildcardName("home.prof"));
}

class FileDialogView : public ::testing::Test {
 protected:
  void SetUp() override {
    VclTest::Reset();
    VoQtInstallView();
    dir = fs::temp_directory_path() / ("vo-filedialog-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char* f : {"home.prof", "office.prof", "notes.txt"}) std::ofstream(dir / f) << "x";
  }
  void TearDown() override {
    VoQtRemoveView();
    VclTest::Reset();
    fs::remove_all(dir);
  }
  // The names the open dialog lists now.
  static std::set<std::string> Listed(QFileDialog* d) {
    std::set<std::string> names;
    auto* view = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view || !view->model()) return names;
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r)
      names.insert(view->model()->index(r, 0, root).data().toString().toStdString());
    return names;
  }
  static QFileDialog* OpenDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
  }
  fs::path dir;
};

// The profile import's dialog lists the folder's .prof files; a pattern typed into the name
// box and confirmed lists what it matches and opens nothing; a name then opens that file.
TEST_F(FileDialogView, APatternAsNameListsWhatItMatches) {
  TOpenDialog dlg(nullptr);
  dlg.Filter = "PROF|.prof";
  dlg.FileName = "*.prof";
  dlg.InitialDir = dir.string();
  dlg.Options << ofFileMustExist;
  std::set<std::string> first, second;
  bool stillOpen = false;
  QTimer::singleShot(0, [&] {
    QFileDialog* d = nullptr;
    ASSERT_TRUE(SpinUntil([&] { return (d = OpenDialog()) != nullptr; }, kDialogMs));
    const std::set<std::string> profs{"home.prof", "office.prof"};
    SpinUntil([&] { return Listed(d) == profs; }, kDialogMs);
    first = Listed(d);
    auto* box = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().isEmpty()) << "the pattern is no file name";
    box->setFocus();
    QTest::keyClicks(box, "*.txt");
    QTest::keyClick(box, Qt::Key_Return);
    SpinUntil([&] { return Listed(d) == std::set<std::string>{"notes.txt"}; }, kDialogMs);
    second = Listed(d);
    stillOpen = d->isVisible();
    QTest::keyClicks(box, "notes.txt");
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(first, (std::set<std::string>{"home.prof", "office.prof"}));
  EXPECT_EQ(second, (std::set<std::string>{"notes.txt"}));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(fs::path(dlg.FileName.c_str()), dir / "notes.txt");
  EXPECT_EQ(dlg.FilterIndex, 1);
}

}  // namespace
